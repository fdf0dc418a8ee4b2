// The import of 180, 190, 184 and 008 on their shipped layouts.
#include <QFile>

#include "platform/system/carpetas.h"
#include "prueba_informativas.h"

namespace tesmira::pruebas {
namespace {

// A test stores rows through perceptor or arrendador, opens a form with forma, runs importarModelo
// and compares contenido, a map from page and box to the text found there. The row helpers fill
// only the columns that make a payee or landlord count; whatever else a case needs comes in
// through extra.
class Informativas : public InformativasPrueba {
protected:
    // Tests that check the design look cells up with celdaFuente under this same "A", so the two
    // must change together.
    forms::ImpresoAbierto forma(const QString& modelo) { return formaDe(fuenteDe(modelo), QStringLiteral("A")); }

    // A payee of A01 with the amounts that make it count.
    void perceptor(int n, Valores extra = {}) {
        // The number is padded to eight digits, so 99 gives 00000099A and NIF order agrees with
        // insertion order. The amount is 1000 + n, which tells payees apart: 99 gets 1099.
        Valores v{{"Nif", QStringLiteral("%1A").arg(n, 8, 10, QLatin1Char('0'))},
                  {"Nombre", QStringLiteral("PERCEPTOR %1").arg(n)},
                  {"ClavePercepcion", "A"},
                  {"Percepcion", eur(1000 + n)}};
        // The extras go after the defaults and may repeat a key, as ClavePercepcion "L" and
        // Percepcion 0 do below. Those tests hold only if the later pair wins, so this order must
        // stay.
        for (auto& e : extra) v.push_back(e);
        fila("Perceptores190", v);
    }
    // A landlord counts with a rent and a withholding. The 95 on 500 agrees with the 19 expected
    // in box 8, so changing one amount means changing the other or that box.
    void arrendador(int n, Valores extra = {}) {
        Valores v{{"Nif", QStringLiteral("%1B").arg(n, 8, 10, QLatin1Char('0'))},
                  {"Nombre", QStringLiteral("ARRENDADOR %1").arg(n)},
                  {"ArrendadoAlquiler", eur(500)},
                  {"ArrendadoRetencion", eur(95)}};
        // The defaults must come first here too: a later test overrides ArrendadoRetencion with 0
        // to take a landlord out of the return.
        for (auto& e : extra) v.push_back(e);
        fila("ClientesProveedores", v);
    }
};

// ---- 190 ------------------------------------------------------------------------

TEST_F(Informativas, Perceptores190PorCasilla) {
    // valores is laid over the default payee, and intactas names boxes whose numeric value must
    // still be 0 after the import.
    struct Caso {
        const char* nombre;
        int delante;  // payees before it (slot and page)
        Valores valores;
        Casillas esperadas;  // boxes of its page beyond the NIF, name and amount
        std::vector<int> intactas;
    };
    // The amounts of the full case all differ, so two swapped boxes show up. Codes shrink on the
    // way: postcode 42001 gives province 42, subkey 01 gives 1 and "Sí" gives 1, while "No" in
    // CeutaMelilla leaves box 16 out. A later slot shifts the boxes by a step that depends on the
    // range: from the first slot to the second, key box 8 becomes 52, box 136 becomes 140 and box
    // 159 becomes 161.
    const std::vector<Caso> casos = {
        {"completo", 0,
         {{"CodigoPostal", "42001"}, {"SubClave", "01"}, {"Retencion", eur(150.5)}, {"EjercicioDevengo", 2023},
          {"Valoracion", eur(7)}, {"IngresoCuentaEfectuado", eur(8)}, {"IngresoCuentaRepercutido", eur(9)},
          {"CeutaMelilla", "No"}, {"AñoNacimiento", 1980}, {"SituacionFamiliar", 2}, {"NifConyuge", "11111111H"},
          {"Discapacidad", 1}, {"TipoContrato", 3}, {"MovilidadGeografica", "Sí"}, {"Reducciones", eur(10)},
          {"Gastos", eur(11)}, {"PensionCompensatoria", eur(12)}, {"Anualidades", eur(13)}, {"HijosMenor3", 1},
          {"HijosResto", 2}, {"AscendienteMin65ParteEntera", 1}, {"ViviendaHabitual", "Sí"}, {"ComputoHijo2", 1},
          {"PercepcionIncapacidad", eur(300)}, {"RetencionIncapacidad", eur(30)},
          {"ValoracionIncapacidadEspecie", eur(4)}, {"IngresoCuentaIncapacidad", eur(5)},
          {"RepercutidoIncapacidadEspecie", eur(6)}},
         {{{1, 7}, "42"}, {{1, 8}, "A"}, {{1, 9}, "1"}, {{1, 11}, "150.5"}, {{1, 12}, "2023"}, {{1, 13}, "7"},
          {{1, 14}, "8"}, {{1, 15}, "9"}, {{1, 17}, "1980"}, {{1, 18}, "2"}, {{1, 19}, "11111111H"},
          {{1, 20}, "1"}, {{1, 21}, "3"}, {{1, 23}, "1"}, {{1, 24}, "10"}, {{1, 25}, "11"}, {{1, 26}, "12"},
          {{1, 27}, "13"}, {{1, 28}, "1"}, {{1, 30}, "2"}, {{1, 47}, "1"}, {{1, 136}, "1"}, {{1, 138}, "1"},
          {{1, 159}, "300"}, {{1, 160}, "30"}, {{1, 150}, "4"}, {{1, 151}, "5"}, {{1, 152}, "6"}},
         {}},
        {"situación familiar fuera de 0 a 9 y subclave en blanco", 0,
         {{"SituacionFamiliar", 12}, {"SubClave", " "}, {"CodigoPostal", "42"}}, {{{1, 8}, "A"}}, {18, 9, 7}},
        {"Ceuta o Melilla", 0, {{"CeutaMelilla", "Sí"}}, {{{1, 8}, "A"}, {{1, 16}, "1"}}, {}},
        {"incapacidad de la segunda ranura", 1,
         {{"PercepcionIncapacidad", eur(200)}, {"RetencionIncapacidad", eur(20)}, {"ViviendaHabitual", "Sí"}},
         {{{1, 52}, "A"}, {{1, 161}, "200"}, {{1, 162}, "20"}, {{1, 140}, "1"}},
         {}},
        {"cuarto perceptor en la hoja 2", 3, {{"ClavePercepcion", "L"}}, {{{2, 8}, "L"}}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The cases share one database. Payees left from the case before would push the tested one
        // into another slot.
        vaciar("Perceptores190");
        // Numbers from 1 up come before 99 both by insertion and by NIF, so the tested payee lands
        // right behind them whichever of the two orders the import follows.
        for (int n = 1; n <= c.delante; ++n) perceptor(n);
        perceptor(99, c.valores);
        forms::ImpresoAbierto im = forma("190");
        ASSERT_EQ(importarModelo(im, "190"), forms::FinImportacion::Completa);
        // A page holds three payees. With 1 in front the payee is on page 1 and its run starts at
        // 48; with 3 in front it is on page 2 and the run starts at 4 again.
        const int hoja = c.delante / 3 + 1;
        const int b0 = 4 + 44 * (c.delante % 3);
        // The boxes common to all cases are added to a copy, at offsets 0, 2 and 6 of the run, so
        // the table lists only what a case changes.
        Casillas esperadas = c.esperadas;
        esperadas[{hoja, b0}] = "00000099A";
        esperadas[{hoja, b0 + 2}] = "PERCEPTOR 99";
        esperadas[{hoja, b0 + 6}] = "1099";
        Casillas vistas;
        for (const auto& [pc, v] : contenido(im))
            if (pc.first == hoja) vistas[pc] = v;
        // Only the payee's own boxes: the ones written for the payees in front are left out.
        for (auto it = vistas.begin(); it != vistas.end();) {
            // A payee owns 44 boxes in the main run, four from 136, three from 150 and two from
            // 159. For the second slot that means 48 to 91, 140 to 143, 153 to 155 and 161 to 162.
            const int b = it->first.second;
            const bool suya = (b >= b0 && b < b0 + 44) ||
                              (b >= 136 && b < 148 && (b - 136) / 4 == c.delante % 3) ||
                              (b >= 150 && b < 159 && (b - 150) / 3 == c.delante % 3) ||
                              (b >= 159 && b < 165 && (b - 159) / 2 == c.delante % 3);
            // erase already returns the following iterator, which is why the loop header has no
            // increment; adding one would skip boxes.
            it = suya ? std::next(it) : vistas.erase(it);
        }
        // Comparing whole maps catches a box written by mistake as well as one left out. That is
        // how the blank subkey and the "No" of CeutaMelilla are checked.
        EXPECT_EQ(vistas, esperadas);
        // Reads the cell itself rather than contenido. Situation 12, a subkey of one space and a
        // postcode of only two characters must all leave the number at 0.
        for (int x : c.intactas) EXPECT_EQ(im.celda(hoja, x)->ValorNume, 0) << x;
    }
}

// Every box the import writes is a cell tied to the payee record of the design.
TEST_F(Informativas, Casillas190LigadasAlRegistroDePerceptor) {
    const auto m = fuenteDe("190");
    // A single payee with the columns of the import filled, the "ParteEntera" ones included, so
    // that the boxes fed from them all get a value. A column left out, or given a value the import
    // skips, would lower the count below.
    perceptor(1, {{"CodigoPostal", "42001"}, {"SubClave", "01"}, {"Retencion", eur(1)}, {"EjercicioDevengo", 2023},
                  {"Valoracion", eur(1)}, {"IngresoCuentaEfectuado", eur(1)}, {"IngresoCuentaRepercutido", eur(1)},
                  {"CeutaMelilla", "Sí"}, {"AñoNacimiento", 1980}, {"SituacionFamiliar", 2}, {"NifConyuge", "X"},
                  {"Discapacidad", 1}, {"TipoContrato", 1}, {"MovilidadGeografica", "Sí"}, {"Reducciones", eur(1)},
                  {"Gastos", eur(1)}, {"PensionCompensatoria", eur(1)}, {"Anualidades", eur(1)}, {"HijosMenor3", 1},
                  {"HijosMenor3ParteEntera", 1}, {"HijosResto", 1}, {"HijosRestoParteEntera", 1},
                  {"HijosMin33a65", 1}, {"HijosMin33a65ParteEntera", 1}, {"HijosMinReducida", 1},
                  {"HijosMinReducidaParteEntera", 1}, {"HijosMin65", 1}, {"HijosMin65ParteEntera", 1},
                  {"AscendienteMenor75", 1}, {"AscendienteMenor75ParteEntera", 1}, {"Ascendiente75", 1},
                  {"Ascendiente75ParteEntera", 1}, {"AscendienteMin33a65", 1}, {"AscendienteMin33a65ParteEntera", 1},
                  {"AscendienteMinReducida", 1}, {"AscendienteMinReducidaParteEntera", 1}, {"AscendienteMin65", 1},
                  {"AscendienteMin65ParteEntera", 1}, {"ViviendaHabitual", "Sí"}, {"ComputoHijo1", 1},
                  {"ComputoHijo2", 1}, {"ComputoHijo3", 1}, {"PercepcionIncapacidad", eur(1)},
                  {"RetencionIncapacidad", eur(1)}, {"ValoracionIncapacidadEspecie", eur(1)},
                  {"IngresoCuentaIncapacidad", eur(1)}, {"RepercutidoIncapacidadEspecie", eur(1)}});
    forms::ImpresoAbierto im = forma("190");
    ASSERT_EQ(importarModelo(im, "190"), forms::FinImportacion::Completa);
    const Casillas escritas = contenido(im);
    // The run's 44 boxes but the representative's NIF and box b0+18, the nine outside the run, and page 35's
    // contact (the taxpayer has no telephone).
    EXPECT_EQ(escritas.size(), 42u + 9u + 1u);
    // Page 35 carries the contact, not a payee, so its box is counted above but not held to the
    // payee record.
    for (const auto& [pc, v] : escritas) {
        if (pc.first == 35) continue;
        const auto* c = celdaFuente(m, "A", pc.first, pc.second);
        ASSERT_NE(c, nullptr) << pc.second;
        EXPECT_EQ(c->registro, "tipo 2") << pc.second;
        // The only payee sits in the first slot, hence slot 0 for all of its boxes.
        EXPECT_EQ(c->ranura, 0) << pc.second;
    }
}

// The limit is 34 pages of three payees. At exactly 102 the form is filled without a word; one
// more and the form stays empty, a message appears and the file is written instead.
TEST_F(Informativas, Ciento_dos_perceptores_llenan_34_hojas_y_uno_mas_va_al_fichero) {
    for (int n = 1; n <= 102; ++n) perceptor(n);
    forms::ImpresoAbierto im = forma("190");
    ASSERT_EQ(importarModelo(im, "190"), forms::FinImportacion::Completa);
    // The name sits at offset 2 of the run, so in boxes 6, 50 and 94. Page 34 with k = 2 gives 3 *
    // 33 + 2 + 1 = 102, the last payee.
    for (int h = 1; h <= 34; ++h)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(im.texto(h, 6 + 44 * k), QStringLiteral("PERCEPTOR %1").arg(3 * (h - 1) + k + 1)) << h;
    EXPECT_TRUE(guion.mostrados().empty());

    const QString fichero = sistema::carpetaTemporal() + QStringLiteral("190.LAS");
    // A file left by an earlier run could satisfy the size check even if this import wrote
    // nothing.
    QFile::remove(fichero);
    // The 102 rows from above are still stored, so this one alone crosses the limit.
    perceptor(103);
    // The first form is already full; only a new one can show that nothing was written.
    forms::ImpresoAbierto otra = forma("190");
    guion.esperarMensaje(QStringLiteral(
        "ATENCION. La relación de perceptores es superior a 102 por lo que no se visualizaran en pantalla. Se genera "
        "el fichero para su envio telemático. "));
    ASSERT_EQ(importarModelo(otra, "190"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.mostrados().back().titulo, "Importación");
    EXPECT_TRUE(contenido(otra).empty());
    QFile f(fichero);
    // The size is in bytes: 104 * 502 = 52208 for 103 payees and the declarant. It therefore holds
    // only with one byte per character and a line end after the last record too.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The declarant's record and one per payee, 500 characters and CR LF each.
    EXPECT_EQ(f.size(), 104 * 502);
}

// Page 35 takes the telephone in box 5 and the name in box 13, and the two are decided separately.
// A stored contact value leaves its box blank instead of being copied there, and a telephone typed
// beforehand is kept.
TEST_F(Informativas, Hoja35TomaTelefonoYNombreSoloSiFaltanLosDeContacto) {
    struct Caso {
        const char* telefonoContacto;
        const char* personaContacto;
        const char* casilla5;  // typed before the import
        QString telefono, contacto;
    };
    const Caso casos[] = {
        {"", "", "", "975111222", "GARCIA LOPEZ, ANA"},
        {"600000000", "", "", "", "GARCIA LOPEZ, ANA"},
        {"", "PEDRO", "", "975111222", ""},
        {"", "", "999", "999", "GARCIA LOPEZ, ANA"},
    };
    // Telefono and the surnames are what the import falls back on when the contact columns are
    // empty. The name is joined as surnames, comma, first name.
    datos.ws().execute("UPDATE gen.Contribuyentes SET Apellido2 = 'LOPEZ', Telefono = '975111222' WHERE Codigo = 'A01'");
    // Without a payee that counts, the import ends with a message and writes nothing, page 35
    // included.
    perceptor(1);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.casilla5);
        datos.ws().execute("UPDATE gen.Contribuyentes SET TelefonoContacto = ?, PersonaContacto = ? WHERE Codigo = 'A01'",
                           {c.telefonoContacto, c.personaContacto});
        forms::ImpresoAbierto im = forma("190");
        // This must precede the import, on a form opened for this case, since the last case checks
        // that "999" survives.
        im.celda(35, 5)->ValorAlfa = c.casilla5;
        ASSERT_EQ(importarModelo(im, "190"), forms::FinImportacion::Completa);
        EXPECT_EQ(im.texto(35, 5), c.telefono);
        EXPECT_EQ(im.texto(35, 13), c.contacto);
    }
}

// A text longer than its cell is cut to it, as typing would leave it.
TEST_F(Informativas, ContactoLargoSeCortaALaCasilla) {
    // This surname has 38 characters. With a space and the first letter of LOPEZ it reaches 40, so
    // the comma and the first name are cut off as well.
    datos.ws().execute("UPDATE gen.Contribuyentes SET Apellido1 = ?, Apellido2 = 'LOPEZ' WHERE Codigo = 'A01'",
                       {QStringLiteral("GARCIA DE LA FUENTE Y MARTINEZ DEL RIO")});
    perceptor(1);
    forms::ImpresoAbierto im = forma("190");
    // The expected text depends on this width; if the layout changes, the test stops here rather
    // than at a puzzling cut.
    ASSERT_EQ(im.celda(35, 13)->NumCar, 40);
    ASSERT_EQ(importarModelo(im, "190"), forms::FinImportacion::Completa);
    EXPECT_EQ(im.texto(35, 13), "GARCIA DE LA FUENTE Y MARTINEZ DEL RIO L");
}

TEST_F(Informativas, SinPerceptoresElMensaje) {
    perceptor(1, {{"Percepcion", eur(0)}});  // counts only with an amount
    // This row has an amount, but its name is only spaces and it has no key, and it must not count
    // either.
    fila("Perceptores190", {{"Nif", "1"}, {"Nombre", "  "}, {"Percepcion", eur(5)}});
    forms::ImpresoAbierto im = forma("190");
    guion.esperarMensaje("No existen datos para realizar la importación");
    // Finding nothing to import is still a completed import, not an abandoned one; only the
    // message tells the user.
    ASSERT_EQ(importarModelo(im, "190"), forms::FinImportacion::Completa);
    EXPECT_TRUE(contenido(im).empty());
}

// A province that cannot be a number fails the step; given up, nothing is written.
TEST_F(Informativas, ProvinciaNoNumericaAbandona) {
    perceptor(1);
    // The province comes from the first two characters, here "AB". The valid payee 1 goes in front
    // so that the empty form at the end proves its values were not left behind.
    perceptor(2, {{"CodigoPostal", "AB001"}});
    forms::ImpresoAbierto im = forma("190");
    EXPECT_EQ(importarModelo(im, "190"), forms::FinImportacion::Abandonada);
    // The failure is recorded once, and its description names the table being read.
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0].modulo, "Rutinas Impreso");
    EXPECT_EQ(errores[0].rutina, "ICargarValImportar()");
    EXPECT_TRUE(errores[0].descripcion.contains("Perceptores190"));
    EXPECT_TRUE(contenido(im).empty());
}

// ---- 180 ------------------------------------------------------------------------

TEST_F(Informativas, ArrendadoresPorCasilla) {
    struct Caso {
        const char* nombre;
        Valores valores;
        Casillas esperadas;  // beyond NIF, name, 1, rent, 19 and withholding
    };
    // Situation 3 becomes 4, and "1 " loses its space. A number such as 007 is written as 7, but
    // 12B stays as text. Full postcodes give the province in boxes 5 and 28; with only two
    // characters neither is written, though box 29 still takes the property's postcode as stored.
    const std::vector<Caso> casos = {
        {"situación 3 se escribe 4", {{"CodigoSituacion", "3"}}, {{{1, 11}, "4"}}},
        {"situación 1", {{"CodigoSituacion", "1 "}}, {{{1, 11}, "1"}}},
        {"número con letra y código postal completo",
         {{"ArrendadoNumero", "12B"}, {"CodigoPostal", "42003"}, {"ArrendadoCodigoPostal", "42100"}},
         {{{1, 16}, "12B"}, {{1, 5}, "42"}, {{1, 28}, "42"}, {{1, 29}, "42100"}}},
        {"número entero", {{"ArrendadoNumero", "007"}}, {{{1, 16}, "7"}}},
        {"código postal de dos caracteres", {{"CodigoPostal", "42"}, {"ArrendadoCodigoPostal", "42"}},
         {{{1, 29}, "42"}}},
        {"dirección del inmueble",
         {{"ReferenciaCatastral", "RC1"}, {"ArrendadoSiglas", "CL"}, {"ArrendadoDomicilio", "MAYOR"},
          {"TipoNumero", "NUM"}, {"Calificacion", "BIS"}, {"Bloque", "B"}, {"Portal", "P"},
          {"ArrendadoEscalera", "E"}, {"ArrendadoPiso", "2"}, {"ArrendadoPuerta", "D"}, {"ComplementoDom", "C"},
          {"ArrendadoPoblacion", "SORIA"}, {"CodigoMunicipio", "42173"}, {"ArrendadoProvincia", "SORIA"}},
         {{{1, 12}, "RC1"}, {{1, 13}, "CL"}, {{1, 14}, "MAYOR"}, {{1, 15}, "NUM"}, {{1, 17}, "BIS"}, {{1, 18}, "B"},
          {{1, 19}, "P"}, {{1, 20}, "E"}, {{1, 21}, "2"}, {{1, 22}, "D"}, {{1, 23}, "C"}, {{1, 25}, "SORIA"},
          {{1, 26}, "42173"}, {{1, 27}, "SORIA"}}},
    };
    const auto m = fuenteDe("180");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Otherwise the landlord of the case before would still be there and take up a slot of its
        // own.
        vaciar("ClientesProveedores");
        arrendador(1, c.valores);
        forms::ImpresoAbierto im = forma("180");
        ASSERT_EQ(importarModelo(im, "180"), forms::FinImportacion::Completa);
        // These are the boxes that follow from the default landlord, whatever the case adds.
        Casillas esperadas = c.esperadas;
        esperadas[{1, 2}] = "00000001B";
        esperadas[{1, 4}] = "ARRENDADOR 1";
        esperadas[{1, 6}] = "1";
        esperadas[{1, 7}] = "500";
        esperadas[{1, 8}] = "19";
        esperadas[{1, 9}] = "95";
        const Casillas vistas = contenido(im);
        EXPECT_EQ(vistas, esperadas);
        // Each box written is the payee record's, but the province's name, which the design lacks.
        for (const auto& [pc, v] : vistas) {
            const auto* celda = celdaFuente(m, "A", pc.first, pc.second);
            ASSERT_NE(celda, nullptr) << pc.second;
            EXPECT_EQ(celda->registro, pc.second == 27 ? "-" : "tipo 2") << pc.second;
        }
    }
}

TEST_F(Informativas, CuarentaArrendadoresCabenYUnoMasNo) {
    for (int n = 1; n <= 40; ++n) arrendador(n);
    // This makes 41 rows but still 40 landlords, so the limit is applied to those that count and
    // not to the rows stored.
    arrendador(41, {{"ArrendadoRetencion", eur(0)}});  // no withholding: not a landlord of the return
    forms::ImpresoAbierto im = forma("180");
    ASSERT_EQ(importarModelo(im, "180"), forms::FinImportacion::Completa);
    // A page holds four landlords, 28 boxes apart from box 2. The 40th is the fourth on page 10,
    // at 2 + 3 * 28 = 86; the 10th is the second on page 3, at 30. The name is two boxes further
    // on.
    EXPECT_EQ(im.texto(10, 86 + 2), "ARRENDADOR 40");
    EXPECT_EQ(im.texto(3, 30 + 2), "ARRENDADOR 10");

    // Number 42 is the 41st landlord that counts, since 41 has no withholding.
    arrendador(42);
    forms::ImpresoAbierto otra = forma("180");
    guion.esperarMensaje("superior a 40");
    ASSERT_EQ(importarModelo(otra, "180"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.mostrados().back().titulo, "Importación");
    // Over the limit the form gets nothing, not even the first 40, unlike the certificates of 008,
    // which still show the first 25.
    EXPECT_TRUE(contenido(otra).empty());
}

// ---- 184 and 008 ------------------------------------------------------------------

TEST_F(Informativas, Modelo184SoloCompruebaLosSocios) {
    // The check of 184 writes no box, so the layout of 190 serves as the form.
    forms::ImpresoAbierto im = forma("190");
    guion.esperarMensaje("No existen Socios para realizar la importación al modelo 184");
    EXPECT_EQ(importarModelo(im, "184"), forms::FinImportacion::Completa);
    fila("Socios", {{"Nif", "11111111H"}, {"Apellido1", "UNO"}});
    // The message from the first import is still in the list, so the second is checked by the
    // count not growing.
    const auto antes = guion.mostrados().size();
    EXPECT_EQ(importarModelo(im, "184"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.mostrados().size(), antes);
    EXPECT_TRUE(contenido(im).empty());
}

// Adds the rows that 008 reads: one per partner in Socios184 and a single cover in Caratula184,
// whose data is repeated on the certificates.
class Certificados008 : public Informativas {
protected:
    static forms::ImpresoAbierto forma008() {
        return formaDe(fuenteDe(QStringLiteral("008")), QStringLiteral("A"));
    }
    // The amounts are n and 2 * n, so a page shows whose certificate it is: partner 2 has 2 in box
    // 19 and 4 in box 40.
    void socio(int n) {
        fila("Socios184", {{"Id_170", QStringLiteral("%1S").arg(n, 8, 10, QLatin1Char('0'))},
                           {"Id_172", QStringLiteral("SOCIO %1").arg(n)},
                           {"Id_173", "CALLE"},
                           {"Id_174", "42"},
                           {"Id_178", 365},
                           {"Id_179", eur(50)},
                           {"A01_180", eur(n)},
                           {"K_203", eur(2 * n)}});
    }
    // FechaFirma is stored as text, and the certificate splits it: 31-01-2025 gives 31, 1 and 2025
    // in boxes 41 to 43.
    void caratula() {
        fila("Caratula184", {{"Nif", "E42000000"}, {"Nombre", "COMUNIDAD"}, {"Domicilio", "PLAZA"}, {"Numero", 3},
                             {"Municipio", "SORIA"}, {"Provincia", "SORIA"}, {"CPostal", "42001"},
                             {"FechaFirma", "31-01-2025"}, {"PersonaContacto", "ANA"}});
    }
};

TEST_F(Certificados008, UnaHojaPorSocio) {
    caratula();
    datos.ws().execute("UPDATE gen.Contribuyentes SET Siglas = 'CL', Telefono = '975', "
                       "AdministracionHacienda = 'SORIA' WHERE Codigo = 'A01'");
    for (int n = 1; n <= 25; ++n) socio(n);
    forms::ImpresoAbierto im = forma008();
    ASSERT_EQ(importarModelo(im, "008"), forms::FinImportacion::Completa);
    // Page 2 is compared rather than page 1, so a partner's data put on the wrong page would show.
    const Casillas hoja2 = [&] {
        Casillas r;
        for (const auto& [pc, v] : contenido(im))
            if (pc.first == 2) r[{2, pc.second}] = v;
        return r;
    }();
    // The page mixes three sources: the cover, the taxpayer's Siglas, Telefono and
    // AdministracionHacienda, and the partner. The date in boxes 46 to 48 comes from none of the
    // rows stored here. Boxes missing from this list, such as 6 to 8, must stay empty.
    const Casillas esperadas = {
        {{2, 0}, "2024"},       {{2, 1}, "E42000000"}, {{2, 2}, "COMUNIDAD"}, {{2, 3}, "CL"},
        {{2, 4}, "PLAZA"},      {{2, 5}, "3"},         {{2, 9}, "975"},       {{2, 10}, "SORIA"},
        {{2, 11}, "SORIA"},     {{2, 12}, "42001"},    {{2, 13}, "00000002S"}, {{2, 14}, "SOCIO 2"},
        {{2, 15}, "CALLE"},     {{2, 16}, "42"},       {{2, 17}, "365"},      {{2, 18}, "50"},
        {{2, 19}, "2"},         {{2, 40}, "4"},        {{2, 41}, "31"},       {{2, 42}, "1"},
        {{2, 43}, "2025"},      {{2, 44}, "SORIA"},    {{2, 45}, "SORIA"},    {{2, 46}, "14"},
        {{2, 47}, "FEBRERO"},   {{2, 48}, "2025"},     {{2, 49}, "ANA"},
    };
    EXPECT_EQ(hoja2, esperadas);
    EXPECT_EQ(im.texto(25, 14), "SOCIO 25");
    EXPECT_TRUE(guion.mostrados().empty());
    // With 25 partners all fit on the form, so nothing is printed and no message appears.
    EXPECT_EQ(impreso().paginas, 0);
}

// With 26 partners the certificates are printed in batches of 25, so the second batch has one
// page. The form must end up with the first batch again, not with what was printed last.
TEST_F(Certificados008, MasDeVeinticincoSeImprimenPorTandas) {
    caratula();
    for (int n = 1; n <= 26; ++n) socio(n);
    forms::ImpresoAbierto im = forma008();
    guion.esperarMensaje(QStringLiteral("ATENCION. \r\rExisten más de 25 socios.  Se imprimiran todos los certificados "
                                        "automaticamente pero solo se visualizan los 25 primeros certificados. "));
    ASSERT_EQ(importarModelo(im, "008"), forms::FinImportacion::Completa);
    // The last job holds the 26th certificate alone; the form shows the first 25.
    const Pdf p = impreso();
    ASSERT_EQ(p.paginas, 1);
    EXPECT_TRUE(p.textos[0].contains("SOCIO 26"));
    for (int n = 1; n <= 25; ++n) EXPECT_EQ(im.texto(n, 14), QStringLiteral("SOCIO %1").arg(n));
    // Box 19 holds n, so page 1 must read 1 and not the 26 of the last batch.
    EXPECT_EQ(im.numero(1, 19), 1);
}

// Partners without a cover make the import fail, with the error naming Socios184 and nothing
// written.
TEST_F(Certificados008, SinCaratulaFallaYSinSociosAvisa) {
    socio(1);
    forms::ImpresoAbierto im = forma008();
    EXPECT_EQ(importarModelo(im, "008"), forms::FinImportacion::Abandonada);
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_TRUE(errores[0].descripcion.contains("Socios184"));
    EXPECT_TRUE(contenido(im).empty());

    // There is still no cover, yet the import now completes with a message: the lack of partners
    // is noticed before the cover is needed.
    vaciar("Socios184");
    guion.esperarMensaje("No existen Socios en el modelo 184 para realizar la importación al certificado. ");
    EXPECT_EQ(importarModelo(im, "008"), forms::FinImportacion::Completa);
}

}  // namespace
}  // namespace tesmira::pruebas
