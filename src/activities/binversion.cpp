/*
 * Connects the form of the investment goods with the calculations of bienes_inversion and with the
 * supplier table. An edit reaches Cmp_Change, which decides by field number whether the VAT split,
 * the depreciation or neither runs; the calculations read the window's model and leave their
 * results in it. clipro_ is opened before the window's own files, serves PresentaCliente and is
 * closed in Form_Unload. The class table is filled on activation, and the depreciation needs it
 * for the class's minimum.
 */
#include "activities/binversion.h"

#include <QLabel>
#include <QLineEdit>

#include "activities/ejecutar_calculo.h"
#include "activities/ventana_actividad.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "platform/ui/cursor_espera.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::act {

namespace {

constexpr int kNif = 3;
constexpr int kNombre = 4;
constexpr int kValorCompra = 6;
constexpr int kTipoActividad = 34;
constexpr int kEpigrafe = 35;
constexpr int kPais = 36;
constexpr int kBase = 37;
constexpr int kTipoIva = 38;
constexpr int kMetodo = 42;

// Fields whose change calls for a new depreciation; the results 12, 15 to 18 and the months are
// left out. Field 10 is in although TotalesB does not read it, only writes it: a typed end date
// gives way to the computed one once there is a first use in or before the year.
bool leeAmortizacion(int i) {
    switch (i) {
    case 1: case 8: case 9: case 10: case 11: case 13: case 14: case 19: return true;
    default: return false;
    }
}

// The heading picker has no headings for agrarian or non-mercantile goods.
bool conEpigrafes(const QString& tipoActividad) {
    const int t = mnt::TipoEpigrafeActividad(tipoActividad);
    return t != 3 && t != 5;
}

}  // namespace

BInversion::BInversion(QWidget* padre)
    : VentanaMnt(QStringLiteral("BInversion"), padre,
                 mnt::DisenoMnt{.operaciones = {0, 1, 2, 3, 4, 6}, .imBrw = true, .ancho = kAnchoActividad,
                                .alto = kAltoActividad}) {
    setWindowTitle(QStringLiteral("Bienes de inversión"));
    AjustarPieActividad(*this);

    struct Linea {
        int campo;
        const char* titulo;
        int ancho;
    };
    // Places fields one row apart and returns the y below the last one, from which the next group
    // starts. A field with an empty title, such as 4, gets no label.
    auto columna = [this](int x, int xCampo, int y, std::initializer_list<Linea> lineas) {
        for (const Linea& l : lineas) {
            if (*l.titulo)
                etiqueta(this, QStringLiteral("LbCampo_%1").arg(l.campo), QString::fromUtf8(l.titulo), x, y + 20,
                         xCampo - x - 60);
            colocarCampo(l.campo, xCampo, y, l.ancho, 300);
            y += 330;
        }
        return y;
    };
    // The good and its supplier.
    const int y0 = 1150;
    int y = columna(120, 1900, y0,
                    {{0, "Descripción", 4500},
                     {1, "Clase", 4500},
                     {2, "Observaciones", 4500},
                     {33, "Tipo de bien", 4500},
                     {34, "Tipo actividad", 1800}});
    // Shares the row of "Tipo actividad", the last one placed, hence y - 330. It has to come
    // before y moves on to the supplier's fields.
    etiqueta(this, QStringLiteral("LbCampo_35"), QStringLiteral("Epígrafe"), 3850, y - 330 + 20, 850);
    colocarCampo(35, 4750, y - 330, 800, 300);
    y = columna(120, 1900, y + 120,
                {{47, "Tipo identificación", 4500},
                 {3, "NIF proveedor", 1300},
                 {4, "", 4500},
                 {36, "Código País", 500},
                 {5, "Nº de anotación", 1000},
                 {40, "Serie", 600},
                 {41, "Número factura", 1300}});

    // The purchase and the depreciation.
    columna(6900, 9300, y0,
            {{6, "Valor de compra", 1500},
             {37, "Base imponible", 1500},
             {38, "%Iva", 800},
             {39, "Cuota de Iva", 1500},
             {7, "Fecha de compra", 1300},
             {8, "Fecha utilización", 1300},
             {9, "Tipo amortización", 1500},
             {42, "Método", 1500},
             {11, "% Amortización", 900},
             {12, "Años de amortización", 900},
             {10, "Fecha final amortización", 1300},
             {13, "Valor residual", 1500},
             {14, "Amortización años anteriores", 1500}});

    // This year's figures, the write-off and the sale.
    int yd = columna(11300, 14000, y0,
                     {{15, "Amortización ejercicio", 1500},
                      {16, "Valor actual", 1500},
                      {17, "Amortización máxima", 1500},
                      {18, "Amortización miníma", 1500}});
    yd = columna(11300, 14000, yd + 120, {{19, "Fecha de baja", 1300}, {43, "Causa", 3200}, {20, "Motivo", 3200}});
    columna(11300, 14000, yd + 120,
            {{44, "Fecha de venta", 1300}, {45, "Serie factura venta", 600}, {46, "Número factura venta", 1300}});

    // The months in two rows of six.
    static const char* const kMeses[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                         "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    // The months start below the longer of the left column and the middle one with its 13 rows:
    // 5230 against 5440, plus 200, gives 5640. A row added to the middle column needs the 13
    // changed too.
    int ym = std::max(y, 1150 + 13 * 330) + 200;
    etiqueta(this, QStringLiteral("LbDesglose"), QStringLiteral("Desglose de la amortización"), 120, ym, 4000);
    ym += 300;
    const int xm = 1900, paso = 1700;
    for (int fila = 0; fila < 2; ++fila) {
        for (int k = 0; k < 6; ++k) {
            const int mes = fila * 6 + k;
            etiqueta(this, QStringLiteral("LbMes_%1").arg(mes + 1), QString::fromUtf8(kMeses[mes]), xm + k * paso, ym,
                     1500, 270, Qt::AlignCenter);
            // The month fields run from 21 to 32 in calendar order, the numbers the depreciation
            // writes to.
            colocarCampo(21 + mes, xm + k * paso, ym + 270, 1500, 300);
        }
        ym += 630;
    }
}

// A virtual call in a destructor reaches this class's own version, so clipro_ is closed here even
// if the window was not unloaded before.
BInversion::~BInversion() { Form_Unload(); }

bool BInversion::AbrirFicheros() {
    db::Database* bd = baseEjercicio();
    if (!bd) return false;
    // The supplier table comes first: if it cannot be opened, the window's own files are not tried
    // and the result is false.
    if (shell::Reintentando(Name(), QStringLiteral("AbrirFicheros%()"), QStringLiteral("ClientesProveedores"), [&] {
            clipro_ = bd->openTable(QStringLiteral("ClientesProveedores"), QStringLiteral("Principal"));
        }) != shell::kHecho)
        return false;
    return VentanaMnt::AbrirFicheros();
}

void BInversion::alCargar() { IconoBuscar(*this); }

void BInversion::Form_Unload() {
    // Errors are swallowed because the destructor calls this, and an exception that leaves a
    // destructor ends the program.
    try {
        clipro_.close();
    } catch (...) {
    }
}

void BInversion::Form_Activate() {
    VentanaMnt::Form_Activate();
    // The base activation can end with the window unloaded; nothing more is done then.
    if (descargada()) return;
    OmpleVect();
    ui::cursorNormal();
}

// Replaces the whole list, so a further activation does not double the rows. While it is empty,
// TotalesB finds no class and leaves the minimum as it is.
void BInversion::OmpleVect() { clases_ = TablaClasesBien(); }

bool BInversion::tieneBienes() {
    db::Recordset* r = rs();
    return r && r->recordCount() > 0;
}

void BInversion::totales() {
    // No year is passed, so the depreciation is that of kEjercicioBienes.
    CalcularEnVentana(*this, QStringLiteral("TotalesB()"), [this] { TotalesB(modelo(), clases_); });
}

void BInversion::Cmp_Change(int i) {
    // With recalculation off, or without any good in the table, a change computes nothing.
    if (!recalculo() || !tieneBienes()) return;
    // The depreciation reads the base: the split comes first.
    if (i == kValorCompra || i == kBase || i == kTipoIva) {
        // Runs for a change of the base too: with 121,00 at 21, a base typed as 90,00 goes back to
        // 100,00. Field 37 is not in leeAmortizacion, so this branch calls the depreciation
        // itself.
        CalcularEnVentana(*this, QStringLiteral("CalculaIva()"), [this] { CalculaIva(modelo()); });
        totales();
    } else if (leeAmortizacion(i)) {
        totales();
    }
}

QString BInversion::PresentaCliente() {
    if (!clipro_.isOpen()) return {};
    // The read below counts on ExisteNif leaving clipro_ on the row it found.
    if (!mnt::ExisteNif(codigoContribuyente(), texto(kNif), clipro_)) return {};
    return clipro_.value(QStringLiteral("Nombre")).toString();
}

void BInversion::Cmp_GotFocus(int i) {
    VentanaMnt::Cmp_GotFocus(i);
    // The method's number.
    if (i == kMetodo)
        if (auto* le = qobject_cast<QLineEdit*>(Cmp(i))) le->setSelection(0, 2);
}

void BInversion::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    if (i == kNif && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
        // ValidarDNI can change its argument, so it gets a copy, which is written back only if it
        // differs. The name is looked up with the resulting NIF, and one already present is kept.
        QString nif = texto(kNif);
        shell::ValidarDNI(nif);
        if (nif != texto(kNif)) ponerTexto(kNif, nif);
        if (texto(kNombre).trimmed().isEmpty()) ponerTexto(kNombre, PresentaCliente());
    }
    VentanaMnt::Cmp_KeyDown(i, tecla, mods);
}

bool BInversion::ofrecePicker(int i) const {
    if (i == kNif || i == kPais) return true;
    // Follows field 34 as it stands at the moment of the call, so the answer changes with the
    // activity type.
    return i == kEpigrafe && conEpigrafes(texto(kTipoActividad));
}

void BInversion::ImBrw_Click(int i) {
    if (i == kNif) {
        const QString fila = mnt::LlamarBrw(QStringLiteral("CliProMov"), codigoContribuyente());
        // An empty row means that nothing was picked; NIF, name and change mark stay as they are.
        if (fila.isEmpty()) return;
        const QString antes = texto(kNif);
        // The row comes as values parted by "|", with the NIF first.
        ponerTexto(kNif, fila.section(QLatin1Char('|'), 0, 0));
        if (texto(kNombre).trimmed().isEmpty()) ponerTexto(kNombre, PresentaCliente());
        // A supplier picked is an edit of the row, as one typed is.
        if (texto(kNif) != antes) ponerMarcaCambios(true);
    } else if (i == kEpigrafe) {
        // Tested here as well, so that a click opens no picker for types 3 and 5; for the others
        // the type also selects the headings offered.
        if (conEpigrafes(texto(kTipoActividad))) PickerEpigrafe(*this, mnt::TipoEpigrafeActividad(texto(kTipoActividad)));
    } else if (i == kPais) {
        ui::CursorEspera espera;
        mnt::MostrarVentanaModal(QStringLiteral("TipoPAIS"), this, {.tag = QStringLiteral("BI")});
    }
}

}  // namespace tesmira::act
