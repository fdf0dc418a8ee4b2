/*
 * Builds the window that turns a taxpayer's investment goods into expense rows in the grid.
 * DisenoAmortizacion describes the window to GeneradorMov, and the constructor then places its
 * fields, grid and buttons. Choosing an activity opens the concept and the regime; OpGenerar then
 * fetches the rows for the code entered, while textosFila and cabecera supply the row texts and
 * the header values that go with them.
 */
#include "entries/mov_amortizacion.h"

#include <optional>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include "platform/text/formato.h"
#include "platform/ui/twips.h"
#include "shell/errores.h"

namespace tesmira::entries {

namespace {

constexpr int kAncho = 9600;
constexpr int kAlto = 7600;

}  // namespace

DisenoGenerador DisenoAmortizacion() {
    DisenoGenerador d;
    d.nombre = QStringLiteral("MovAmortizacion");
    d.titulo = QStringLiteral("Movimientos de amortización");
    d.campos = {0, 1, 2, 3, 6, 7, 15};
    d.entradasConceptos = 20;
    d.maxConceptoTecleado = 20;
    d.listaAlEntrar = {gen::Concepto, false};
    d.listaAtajo = {gen::Concepto, false};
    d.campoTrasConcepto = gen::RegimenIva;
    d.focoImporteAntesDeBoton = false;
    d.rejillaTrasBoton = false;
    d.botones = {QStringLiteral("&Salir"), QStringLiteral("G&rabar"), QStringLiteral("&Generar")};
    // An index into botones, so it has to follow "&Generar" if the captions are reordered; the
    // constructor's button loop relies on the same positions.
    d.botonGenerar = 2;
    d.columnas = {QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("Descripción"),
                  QStringLiteral("Amortización")};
    d.rutinaGrabar = QStringLiteral("Genera movimientos de amortización");
    d.ancho = kAncho;
    d.alto = kAlto;
    return d;
}

MovAmortizacion::MovAmortizacion(QWidget* padre) : GeneradorMov(DisenoAmortizacion(), padre) {
    const int w = kAncho - 240;
    grupo(QStringLiteral("Datos Identificativos"), 120, 60, w, 1500);
    colocar(gen::Codigo, QStringLiteral("Código"), 240, 530, 1100);
    colocar(gen::Nombre, QString(), 1440, 530, 5000);
    colocar(gen::TipoActividad, QStringLiteral("Actividad"), 240, 1130, 1400);
    colocar(gen::DesActividad, QString(), 1740, 1130, 4700);
    grupo(QStringLiteral("Datos del Movimiento"), 120, 1620, w, 850);
    colocar(gen::NumConcepto, QStringLiteral("Concepto"), 240, 2090, 450);
    colocar(gen::Concepto, QString(), 740, 2090, 2500);
    colocar(gen::RegimenIva, QStringLiteral("Régimen IVA"), 3400, 2090, 2700);
    colocarRejilla(120, 2560, kAncho - 1800, kAlto - 2680);
    // The good's description gets the room; the amount keeps the rest.
    QHeaderView* cabecera = DbGrid->horizontalHeader();
    // In twips, 1300 + 1900 + 3000 takes 6200 of the grid's 7800 (9600 - 1800), so roughly 1600 is
    // left to stretch for the amount.
    const int anchos[] = {1300, 1900, 3000};
    for (int c = 0; c < 3; ++c) {
        cabecera->setSectionResizeMode(c, QHeaderView::Interactive);
        DbGrid->setColumnWidth(c, ui::aPixeles(anchos[c]));
    }
    cabecera->setSectionResizeMode(3, QHeaderView::Stretch);
    int y = 2830;
    for (int b : {2, 1, 0}) {
        ui::fijarGeometriaTwips(*CmOp[std::size_t(b)], kAncho - 1500, y, 1300, 480);
        y += 600;
    }
}

void MovAmortizacion::alElegirActividad() {
    // The regime stays open too: a picked concept hands the focus to it.
    habilitar({gen::NumConcepto, gen::RegimenIva}, true);
    focoCampo(gen::NumConcepto);
}

void MovAmortizacion::OpGenerar() {
    db::Database* apl = baseEjercicio();
    if (!apl) return;
    // An empty optional means no goods, which is not the same as an empty set of rows: the first
    // leaves the grid alone, the second is still shown.
    std::optional<std::vector<FilaGenerada>> filas;
    if (shell::Reintentando(Name(), QStringLiteral("Generación Movimientos de Amortización()"),
                            QStringLiteral("Bienes Inversion"),
                            [&] { filas = GenerarAmortizacion(*apl, texto(gen::Codigo)); }) != shell::kHecho)
        return;
    // A taxpayer without goods leaves the window as it was.
    if (!filas) return;
    mostrarFilas(std::move(*filas));
}

// Gives four texts in the order of columnas. The concept comes from its field, not from the row,
// so every row shows the same one; a row without a comment gets an empty cell.
QStringList MovAmortizacion::textosFila(const FilaGenerada& f) const {
    return {texto::formatearFecha(f.fecha, QStringLiteral("dd/mm/yyyy")), texto(gen::Concepto),
            f.comentario.value_or(QString()), texto::formatear(f.importe, QStringLiteral("#,##0.00"))};
}

// Starts from the base header, so whatever is not overridden here keeps the base's value. The two
// rates become a default Moneda, as this window places no fields for them.
CabeceraGenerados MovAmortizacion::cabecera() const {
    CabeceraGenerados c = GeneradorMov::cabecera();
    c.tipoIG = QStringLiteral("G");
    c.claseMov = QStringLiteral("M");
    c.comentario.clear();  // each row names its good
    c.tipoIva = Moneda();
    c.tipoRecargo = Moneda();
    c.nif.clear();         // each row names its supplier
    return c;
}

}  // namespace tesmira::entries
