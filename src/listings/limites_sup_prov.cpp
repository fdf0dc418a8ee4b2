/*
 * Asks, in a modal dialog, for the taxpayer, activity, customer or supplier and the two days that
 * limit a listing of suplidos (Tag "S") or provisiones ("P"). PedirLimitesSupProv fills the
 * dialog, runs it and turns its answer into a ResultadoLimites. Enter in a box goes through intro
 * to a confirm step, which moves the focus on when the value is accepted; most of these steps lean
 * on helpers shared with LimitesMov. ContadorCliPro ties the picker, the NIF check and the answer
 * together. The answer travels as text in the shell's ValorRetorno, where an empty one means the
 * dialog was left.
 */
#include "listings/limites_sup_prov.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "listings/limites_mov.h"
#include "maintenance/brw_llamada.h"
#include "maintenance/consultas.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "shell/temas.h"

namespace tesmira::listados {

namespace {

QLabel* etiqueta(QWidget* padre, const QString& texto, int x, int y, int ancho) {
    auto* l = new QLabel(texto, padre);
    ui::fijarGeometriaTwips(*l, x, y, ancho, 285);
    return l;
}

}  // namespace

LimitesSupProv::LimitesSupProv(QWidget* padre) : LimitesListado(QStringLiteral("LimitesSupProv"), padre) {
    setWindowTitle(QStringLiteral("Limites Listado"));
    ChExcel = new QCheckBox(QStringLiteral("Enviar el listado a &Excel"), this);
    ChExcel->setObjectName(QStringLiteral("ChExcel"));
    ui::fijarGeometriaTwips(*ChExcel, 300, 150, 3000, 300);
    etiqueta(this, QStringLiteral("Código"), 300, 650, 1500);
    etiqueta(this, QStringLiteral("Actividad"), 300, 1050, 1500);
    etiqueta(this, QStringLiteral("Nif Cli./Pro."), 300, 1450, 1500);
    etiqueta(this, QStringLiteral("Día/Mes Inicial"), 300, 1850, 1500);
    etiqueta(this, QStringLiteral("Día/Mes Final"), 3000, 1850, 1400);
    // An icon's position in ImBrw is the number ImBrw_Click receives, so icon 1 is created and
    // hidden to keep the customer or supplier icon at 2.
    for (int k = 0; k < 3; ++k) {
        auto* icono = new QLabel(this);
        icono->setObjectName(QStringLiteral("ImBrw%1").arg(k));
        ImBrw.push_back(icono);
    }
    ui::fijarGeometriaTwips(*ImBrw[0], 3080, 630, 300, 300);
    ui::fijarGeometriaTwips(*ImBrw[2], 3080, 1430, 300, 300);
    ImBrw[1]->hide();
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    CmOp[1]->setObjectName(QStringLiteral("CmOp1"));
    CmOp[0]->setObjectName(QStringLiteral("CmOp0"));
    ui::fijarGeometriaTwips(*CmOp[1], 2300, 2400, 1300, 400);
    ui::fijarGeometriaTwips(*CmOp[0], 3900, 2400, 1300, 400);
    // Without autoDefault, Enter typed in a box does not press a button of the dialog and stays
    // available to confirm the field.
    CmOp[1]->setAutoDefault(false);
    CmOp[0]->setAutoDefault(false);
    ui::fijarTamanoTwips(*this, 7600, 3050);
    setFixedSize(size());
    // The arguments are field, then icon: field 0 gets icon 0 and field 3 gets icon 2.
    ponerIcono(0, 0);
    ponerIcono(3, 2);
    // Names and descriptions (6, 7 and 9) stay out of the order, as they are filled from lookups.
    ponerOrden({0, 1, 3, 4, 5});
    ponerBotones(CmOp[1], CmOp[0]);
    connect(CmOp[1], &QPushButton::clicked, this, &LimitesSupProv::Aceptar);
    // Qt emits clicked for the user's action but not for setChecked, so the reset in Form_Activate
    // does not move the focus through here.
    connect(ChExcel, &QCheckBox::clicked, this, [this] { focoCampo(CampoActivo()); });
}

LimitesSupProv::~LimitesSupProv() = default;

bool LimitesSupProv::AbrirFicheros() { return AbrirTablasLimites(*this, rsConceptos_, rsCliPro_); }

// The texts offered in field 1 must match those LetraActividad compares: "Directa" gives "D" and
// "Mod.Agraria" gives "A", while "Mod.Empre." reaches "E" as the fallback. A respelled text would
// therefore turn into "E" silently.
QList<mnt::DefinicionCampo> LimitesSupProv::DefineCampos() {
    const QString sin = QStringLiteral("@");
    return {
        mnt::DefineCampo(0, 0, QStringLiteral("Codigo"), QStringLiteral("A09  "), sin),
        mnt::DefineCampo(0, 1, QStringLiteral("TipoActividad"), QStringLiteral("LA1  "),
                         QStringLiteral("****03Directa|D|Mod.Empre.|E|Mod.Agraria|A")),
        mnt::DefineCampo(0, 3, QStringLiteral("NifClienteProveedor"), QStringLiteral("A09  "), sin),
        mnt::DefineCampo(0, 4, QStringLiteral("FechaE"), QStringLiteral("F05  "), sin),
        mnt::DefineCampo(0, 5, QStringLiteral("FechaE"), QStringLiteral("F05  "), sin),
        mnt::DefineCampo(0, 6, QStringLiteral("Nombre"), QStringLiteral("A50  "), sin),
        mnt::DefineCampo(0, 7, QStringLiteral("Actividad"), QStringLiteral("A50  "), sin),
        mnt::DefineCampo(0, 9, QStringLiteral("Proveedor"), QStringLiteral("A50  "), sin),
    };
}

void LimitesSupProv::colocar(int i, QLineEdit* caja) {
    struct G {
        int x, y, ancho;
    };
    // Rows are indexed by field number. 2 and 8 are zero fillers for numbers DefineCampos does not
    // use; a field above 9 needs its own row, since the index is not checked.
    static constexpr G kG[] = {{1800, 630, 1250}, {1800, 1030, 1500}, {0, 0, 0},          {1800, 1430, 1250},
                               {1800, 1830, 800},  {4400, 1830, 800},  {3450, 630, 3900}, {3450, 1030, 3900},
                               {0, 0, 0},          {3450, 1430, 3900}};
    ui::fijarGeometriaTwips(*caja, kG[i].x, kG[i].y, kG[i].ancho, 300);
}

void LimitesSupProv::Form_Activate() {
    if (Tag() == QLatin1String("S"))
        setWindowTitle(QStringLiteral("Limites Listado - Suplidos"));
    else if (Tag() == QLatin1String("P"))
        setWindowTitle(QStringLiteral("Limites Listado - Provisiones"));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, shell::ColorTexto);
    ChExcel->setPalette(pal);
    // Excel output has to be chosen again on each activation.
    ChExcel->setChecked(false);
    // A taxpayer the caller put in (the movement window's) is kept.
    if (texto(0).trimmed().isEmpty())
        ponerTexto(0, shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                                     QStringLiteral("UltimoCodigoQOR")));
    Cmp(0)->setEnabled(true);
    // Like the code above, the type is filled in only when blank, so a type passed in the prefix
    // survives the activation.
    if (texto(1).trimmed().isEmpty()) ponerTexto(1, QStringLiteral("Directa"));
    focoCampo(0);
}

void LimitesSupProv::Form_Unload() { CerrarTablasLimites(rsConceptos_, rsCliPro_); }

void LimitesSupProv::Cmp_KeyPress(int i, QChar& c) {
    // A null character stands for a refused key.
    if (i == 0 && !CaracterCodigo(c)) c = QChar();
}

void LimitesSupProv::Cmp_LostFocus(int i) {
    if (i == 0 && !ImBrw[0]->isVisible()) ComprobarCodigoLimites(*this);
}

void LimitesSupProv::intro(int i) {
    switch (i) {
        case 0: confirmarCodigo(); break;
        // Field 1 keeps the focus until an activity is picked; then it jumps to 3, as there is no
        // field 2 here.
        case 1: focoCampo(BuscarActividades() ? 3 : 1); break;
        case 3: confirmarNif(); break;
        case 4:
        case 5: confirmarFecha(i); break;
        default: siguiente(i); break;
    }
}

// Enter on the code: an empty or unknown code leaves the focus where it is. A known one shows the
// name, puts the type back to "Directa", even over one from the prefix, and moves to field 1.
void LimitesSupProv::confirmarCodigo() {
    // The counter belongs to a customer or supplier of the previous taxpayer, so it is dropped
    // before the new code is looked up.
    ContadorCliPro = 0;
    const QString codigo = texto(0).trimmed();
    if (codigo.isEmpty()) return;
    try {
        if (!mnt::SituarContribuyente(codigo)) {
            ui::informar(QStringLiteral("El código no existe."));
            return;
        }
        // The name is read from the record SituarContribuyente has just located, so this must
        // follow that call.
        ponerTexto(6, NombreLimites(*mnt::basesDatosMnt().rsContribuyentes));
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("Cmp_KeyDown"), shell::errorDe(std::current_exception()));
        return;
    }
    Cmp(1)->setEnabled(true);
    ponerTexto(1, QStringLiteral("Directa"));
    focoCampo(1);
}

bool LimitesSupProv::BuscarActividades() { return ElegirActividadLimites(*this, nullptr); }

bool LimitesSupProv::ENifMov(const QString& codigo, const QString& nif, db::Recordset& rs, long contador) {
    return ENifLimites(codigo, nif, rs, contador);
}

void LimitesSupProv::confirmarNif() {
    if (ConfirmarNifLimites(*this, rsCliPro_, ContadorCliPro)) siguiente(3);
}

void LimitesSupProv::confirmarFecha(int i) {
    if (ConfirmarFechaLimites(*this, i)) siguiente(i);
}

// The counter goes by reference so that the picker can leave the chosen record's Contador for
// confirmarNif and Aceptar.
void LimitesSupProv::ImBrw_Click(int icono) { ElegirLimites(*this, icono, ContadorCliPro); }

void LimitesSupProv::Aceptar() {
    QDate desde, hasta;
    // A refused activity stops the test before the days are looked at, so one refusal is told at a
    // time. The days check also fills desde and hasta, used below.
    if (!ComprobarActividadLimites(*this) || !ComprobarDiasLimites(*this, desde, hasta)) return;
    // Ten parts joined by "|", read back by position in ResultadoLimites::desdeTexto, so both must
    // change together. A NIF of only spaces becomes an empty part, a counter of 0 is sent as "0",
    // and the last part is "1" for Excel.
    const QStringList campos{texto(0).trimmed(),
                             texto(6).trimmed(),
                             LetraActividad(texto(1)),
                             Cmp(7)->property("Tag").toString(),
                             texto(7),
                             texto(3).trimmed().isEmpty() ? QString() : texto(3),
                             QString::number(ContadorCliPro),
                             TextoFechaLimite(desde),
                             TextoFechaLimite(hasta),
                             ChExcel->isChecked() ? QStringLiteral("1") : QStringLiteral("0")};
    shell::ponerValorRetorno(campos.join(QLatin1Char('|')));
    accept();
}

std::optional<ResultadoLimites> PedirLimitesSupProv(const QString& tag, const PrefijoSupProv& prefijo) {
    // Leaving the dialog writes no answer here, so an old value would otherwise be taken for a new
    // one.
    shell::limpiarValorRetorno();
    QString respuesta;
    {
        LimitesSupProv dialogo(QApplication::activeWindow());
        dialogo.Cargar();
        // Empty prefix parts are skipped. The texts and the Tag go in before exec because
        // Form_Activate looks at them to choose defaults and title.
        if (!prefijo.codigo.isEmpty()) dialogo.ponerTexto(0, prefijo.codigo);
        if (!prefijo.nombre.isEmpty()) dialogo.ponerTexto(6, prefijo.nombre);
        if (!prefijo.tipoActividad.isEmpty()) dialogo.ponerTexto(1, prefijo.tipoActividad);
        dialogo.ponerTag(tag);
        dialogo.exec();
        respuesta = shell::ValorRetorno().toString();
    }
    // The answer is already copied, and clearing it keeps it from reaching the next dialog that
    // uses ValorRetorno.
    shell::limpiarValorRetorno();
    if (respuesta.isEmpty()) return std::nullopt;
    return ResultadoLimites::desdeTexto(respuesta);
}

}  // namespace tesmira::listados
