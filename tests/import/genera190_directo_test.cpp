// The direct model 190 file from the payee rows: both records against the design
// extraction, the totals of the rows written, and the writer stopping on a
// negative withholding.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "diseno_registro.h"
#include "import/genera_directo.h"
#include "shell/opciones.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using import::Declarante500;

// The text must be a valid amount, since the result is dereferenced at once.
Moneda euros(const char* texto) { return *Moneda::desdeTexto(QString::fromLatin1(texto)); }
QString b(int n) { return QString(n, u' '); }
QString z(int n) { return QString(n, u'0'); }
// Pads by characters, not UTF-8 bytes: "PEÑA MUÑOZ ÇELIA" is 16 characters and gets 24 blanks to
// fill 40. A text already longer than n is not cut.
QString l(const char* t, int n) { return QString::fromUtf8(t).leftJustified(n, u' '); }

// The NIF has eight characters, so the record must show it as 0B1234567. In the file the names are
// upper case, and accented vowels lose their accent while Ñ and Ç stay.
Declarante500 declarante() {
    return {QStringLiteral("B1234567"), QStringLiteral("Peña"),      QStringLiteral("Muñoz"),
            QStringLiteral("Çelia"),    QStringLiteral("912345678"), QStringLiteral("Pérez Ruiz, Marta")};
}

using Fila = std::vector<std::pair<const char*, db::Value>>;

// Every row gets the code A1, the one consulta filters by. Column names are decoded as UTF-8
// because some, such as AñoNacimiento, are not plain ASCII.
void insertar(DatosPrueba& datos, const Fila& fila) {
    db::Recordset rs = datos.apl().openTable(QStringLiteral("Perceptores190"), QString());
    rs.addNew();
    rs.setValue(QStringLiteral("Codigo"), QStringLiteral("A1"));
    for (const auto& [columna, valor] : fila) rs.setValue(QString::fromUtf8(columna), valor);
    rs.update();
}

// The first payee fills every kind of field; the other 102 are alike.
void perceptores(DatosPrueba& datos, const char* retencion = "0") {
    // With a zero withholding this row adds -150.25 + 100 + 200 + 30 = 179.75 to the perceptions
    // and 10 + 20 + 3 = 33 to the withholdings. The other 102 rows add 102000 and 15300, which
    // gives the header totals 102179.75 and 15333.00. Changing an amount here means changing those
    // totals too.
    insertar(datos, {{"Nif", "12345678Z"}, {"Nombre", "Ñúñez Çanovas, Íñigo"}, {"CodigoPostal", "8"},
                     {"ClavePercepcion", "A"}, {"SubClave", "1"}, {"Percepcion", euros("-150.25")},
                     {"Retencion", euros(retencion)}, {"Valoracion", euros("100")},
                     {"IngresoCuentaEfectuado", euros("10")}, {"IngresoCuentaRepercutido", euros("5")},
                     {"EjercicioDevengo", 2023}, {"CeutaMelilla", "Sí"}, {"AñoNacimiento", 1980},
                     {"SituacionFamiliar", 2}, {"NifConyuge", "1234567L"}, {"Discapacidad", 1},
                     {"TipoContrato", 3}, {"MovilidadGeografica", "No"}, {"Reducciones", euros("2000")},
                     {"Gastos", euros("300.5")}, {"PensionCompensatoria", euros("40")},
                     {"Anualidades", euros("50")}, {"HijosMenor3", 1}, {"HijosResto", 12},
                     {"AscendienteMin65", 1}, {"ComputoHijo2", 1}, {"ViviendaHabitual", "Sí"},
                     {"PercepcionIncapacidad", euros("200")}, {"RetencionIncapacidad", euros("20")},
                     {"ValoracionIncapacidadEspecie", euros("30")}, {"IngresoCuentaIncapacidad", euros("3")},
                     {"RepercutidoIncapacidadEspecie", euros("1")}});
    // The row number is also the payee's identity: 103 becomes NIF 00000103T and the name
    // Perceptor 103, which the last record is checked against.
    for (int i = 2; i <= 103; ++i)
        insertar(datos, {{"Nif", QString::number(i).rightJustified(8, u'0') + u'T'},
                         {"Nombre", QStringLiteral("Perceptor %1").arg(i)}, {"CodigoPostal", "08001"},
                         {"ClavePercepcion", "G"}, {"SubClave", "01"}, {"Percepcion", euros("1000")},
                         {"Retencion", euros("150")}, {"CeutaMelilla", "No"}, {"NifConyuge", ""}});
}

db::Recordset consulta(DatosPrueba& datos) {
    return datos.apl().openRecordset(
        "SELECT * FROM " + datos.apl().table(QStringLiteral("Perceptores190")) + " WHERE Codigo = ? ORDER BY Contador",
        {QStringLiteral("A1")}, db::RecordsetType::Snapshot);
}

TEST(Genera190Directo, RegistrosCampoACampo) {
    DatosPrueba datos;
    perceptores(datos);
    QTemporaryDir dir;
    db::Recordset q = consulta(datos);
    const auto r = import::Genera190Directo(q, declarante(), dir.path());
    ASSERT_TRUE(r.correcto()) << r.mensaje.toStdString();
    // The writer closes the recordset it was given, so the caller cannot go on reading from it.
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(r.fichero, QDir(dir.path()).filePath(QStringLiteral("190.LAS")));

    QFile f(r.fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // One header and 103 payees, each 500 bytes plus the two of the line end.
    ASSERT_EQ(bytes.size(), 104 * 502);
    // Latin-1 maps one byte to one character, so string positions are also byte positions in the
    // file.
    QStringList lineas = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // The last record ends with a line break too, so the split leaves an empty piece at the end;
    // it is checked and removed here before the lines are counted.
    ASSERT_EQ(lineas.takeLast(), QString());
    ASSERT_EQ(lineas.size(), 104);
    for (const QString& linea : lineas) ASSERT_EQ(linea.size(), 500);

    // Totals of the rows written, incapacity included.
    ComprobarRegistro(lineas[0], Diseno190(1),
                      {{1, "1"}, {2, "190"}, {5, "2024"}, {9, "0B1234567"}, {18, l("PEÑA MUÑOZ ÇELIA", 40)},
                       {58, "T"}, {59, "912345678"}, {68, l("PEREZ RUIZ, MARTA", 40)}, {108, "1900000000000"},
                       {121, "  "}, {123, z(13)}, {136, "000000103"}, {145, " "}, {146, "000000010217975"},
                       {161, "000000001533300"}, {176, b(50)}, {488, b(13)}});

    // Amounts are in cents without a separator: -150.25 becomes N at 81 and 0000000015025 at 82.
    // Short codes are filled with zeros on the left, as in subclave 1 to 01 and the spouse's
    // 1234567L to 01234567L. The postal code 8 yields 00 at position 76, whereas 08001 yields 08.
    const auto diseno = Diseno190(2);
    ComprobarRegistro(
        lineas[1], diseno,
        {{1, "2"},           {2, "190"},          {5, "2024"},          {9, "0B1234567"},
         {18, "12345678Z"},  {27, b(9)},          {36, l("ÑUÑEZ ÇANOVAS, IÑIGO", 40)},
         {76, "00"},         {78, "A"},           {79, "01"},           {81, "N"},
         {82, "0000000015025"}, {95, z(13)},      {108, " "},           {109, "0000000010000"},
         {122, "0000000001000"}, {135, "0000000000500"}, {148, "2023"}, {152, "1"},
         {153, "1980"},      {157, "2"},          {158, "01234567L"},   {167, "1"},
         {168, "3"},         {169, "0"},          {170, "0"},           {171, "0000000200000"},
         {184, "0000000030050"}, {197, "0000000004000"}, {210, "0000000005000"}, {223, "1"},
         {224, "0"},         {225, "12"},         {227, "00"},          {229, "00"},
         {231, "00"},        {233, "00"},         {235, "00"},          {237, "00"},
         {239, "00"},        {241, "0"},          {242, "0"},           {243, "0"},
         {244, "0"},         {245, "0"},          {246, "0"},           {247, "0"},
         {248, "0"},         {249, "1"},          {250, "0"},           {251, "0"},
         {252, "1"},         {253, "0"},          {254, "1"},           {255, " "},
         {256, "0000000020000"}, {269, "0000000002000"}, {282, " "},    {283, "0000000003000"},
         {296, "0000000000300"}, {309, "0000000000100"}, {322, "0"},    {323, z(65)},
         {388, "0"}});
    // mid counts from 0, so 80 is position 81: the sign and the 13 digits must stand side by side.
    EXPECT_EQ(lineas[1].mid(80, 14), QStringLiteral("N0000000015025"));
    // 502 skips the header with its line end, and 35 more reach position 36, the name. The literal
    // is split after the second \xD1 because the E that follows would be read as another
    // hexadecimal digit.
    EXPECT_EQ(bytes.mid(502 + 35, 5), QByteArray("\xD1U\xD1" "EZ"));
    // Six bytes further on, past "ÑUÑEZ " and its blank, comes the Ç as a single byte.
    EXPECT_EQ(bytes.mid(502 + 35 + 6, 1), QByteArray("\xC7"));

    // The columns this payee leaves out must come out as zeros or blanks according to the field.
    // The runs at 223, 229, 241, 245 and 251 are checked as whole spans, where the first payee's
    // record is checked subfield by subfield.
    ComprobarRegistro(
        lineas[103], diseno,
        {{1, "2"},           {2, "190"},           {5, "2024"},          {9, "0B1234567"},
         {18, "00000103T"},  {27, b(9)},           {36, l("PERCEPTOR 103", 40)},
         {76, "08"},         {78, "G"},            {79, "01"},           {81, " "},
         {82, "0000000100000"}, {95, "0000000015000"}, {108, " "},       {109, z(13)},
         {122, z(13)},       {135, z(13)},         {148, "0000"},        {152, "0"},
         {153, "0000"},      {157, "0"},           {158, b(9)},          {167, "0"},
         {168, "0"},         {169, "0"},           {170, "0"},           {171, z(13)},
         {184, z(13)},       {197, z(13)},         {210, z(13)},         {223, z(6)}, {229, z(12)}, {241, z(4)}, {245, z(6)}, {251, z(3)},
         {254, "0"},         {255, " "},           {256, z(13)},         {269, z(13)},
         {282, " "},         {283, z(13)},         {296, z(13)},         {309, z(13)},
         {322, "0"},         {323, z(65)},         {388, "0"}});
}

// One cent below zero in the first payee is enough to stop. The dialog names the field and the
// amount with a decimal comma, the result names the payee by NIF, and the folder must hold no file
// at all, not even a partial one.
TEST(Genera190Directo, RetencionNegativaParaSinFichero) {
    DatosPrueba datos;
    perceptores(datos, "-0.01");
    QTemporaryDir dir;
    DialogosGuion guion;
    // Declared after the script, so it is destroyed before the script it refers to.
    InstalarDialogos instalado(guion);
    guion.esperarMensaje(QStringLiteral("«Retención» tiene un importe negativo (-0,01)"));
    db::Recordset q = consulta(datos);
    const auto r = import::Genera190Directo(q, declarante(), dir.path());
    EXPECT_FALSE(r.correcto());
    EXPECT_TRUE(r.mensaje.contains(QStringLiteral("12345678Z"))) << r.mensaje.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Only a written file goes on to the filing dialog, through PDF32.
TEST(Genera190Directo, ElFicheroGrabadoPasaAPDF32) {
    QStringList tags;
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::PDF32),
                           [&](const shell::PeticionVentana& p) { tags << p.tag; });
    // The first pass writes its file and the second is refused, with the same handler connected
    // throughout.
    for (const char* retencion : {"0", "-0.01"}) {
        DatosPrueba datos;
        perceptores(datos, retencion);
        QTemporaryDir dir;
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        // Only the refused pass has a message to expect.
        if (QString::fromLatin1(retencion) != QLatin1String("0")) guion.esperarMensaje(QStringLiteral("Retención"));
        db::Recordset q = consulta(datos);
        import::Genera190Directo(q, declarante(), dir.path());
    }
    // A single tag after both passes shows that the refused one never asked for the window.
    EXPECT_EQ(tags, QStringList{QStringLiteral("190, ,4")});
    // The handler holds a reference to the local tags, so it must be disconnected before the test
    // returns.
    shell::DesconectarVentana(QString::fromLatin1(shell::ventana::PDF32));
}

}  // namespace
}  // namespace tesmira::pruebas
