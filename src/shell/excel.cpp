/*
 * Copies the visible columns of a Qt model into a new xlsx file and opens it on the desktop. Both
 * public overloads only build a list of model columns, one from a predicate and one from the table
 * view, and pass it to a shared writer. The writer reserves a temporary file, fills it column by
 * column while its success flag holds, and removes it on failure.
 */
#include "shell/excel.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include "platform/office/libro_xlsx.h"
#include "platform/system/carpetas.h"
#include "platform/system/escritorio.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"

namespace tesmira::shell {

namespace {

// Widths are worked out for the columns A to Z, as far as the sheet's autofit went.
constexpr int kColumnasAjustadas = 26;

QString GridToExcelColumnas(const QAbstractItemModel& modelo, const QList<int>& columnas, const QString& titulo,
                            const QString& hoja, QLabel* progreso, const QColor& colorApl) {
    ui::CursorEspera espera;
    if (modelo.rowCount() == 0) {
        ui::informar(QStringLiteral("No hay datos para exportar a excel."));
        return {};
    }
    // The counter grows with each export of the run, so two exports within one second still get
    // different names.
    static int numero = 0;
    const QString nombre = QStringLiteral("Libro-%1-%2.xlsx")
                               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                               .arg(++numero);
    std::unique_ptr<QFile> fichero = sistema::crearFicheroTemporal(nombre);
    if (!fichero) {
        ui::informar(QStringLiteral("No se ha podido crear el libro en la carpeta temporal."));
        return {};
    }
    const QString ruta = fichero->fileName();
    // From here on only the reserved path is used, by the workbook writer.
    fichero->close();

    office::LibroXlsx libro(ruta, sistema::carpetaTemporal());
    bool bien = libro.nuevaHoja(hoja);
    office::EstiloCelda cabecera;
    cabecera.negrita = true;
    if (colorApl.isValid()) cabecera.fondo = colorApl;
    std::vector<double> anchos;
    for (int c = 0; bien && c < columnas.size(); ++c) {
        const QVariant rotulo = modelo.headerData(columnas[c], Qt::Horizontal, Qt::DisplayRole);
        // Rows count from 0, so 2 is sheet row 3. The cell column is the position in the list, not
        // the model column, so hidden columns leave no gap.
        bien = libro.escribir(2, c, rotulo, cabecera);
        double ancho = office::anchoParaTexto(rotulo.toString(), true);
        for (int f = 0; bien && f < modelo.rowCount(); ++f) {
            const QVariant valor = modelo.data(modelo.index(f, columnas[c]), Qt::DisplayRole);
            bien = libro.escribir(3 + f, c, valor);
            ancho = std::max(ancho, office::anchoParaTexto(office::textoDeValor(valor)));
            if (progreso) {
                progreso->setText(QStringLiteral(" Traspasando ... ") + valor.toString());
                progreso->repaint();
            }
        }
        anchos.push_back(ancho);
    }
    // Widths come last because each needs the longest text of its column; columns after Z get
    // none.
    for (int c = 0; bien && c < int(anchos.size()) && c < kColumnasAjustadas; ++c) bien = libro.anchoColumna(c, anchos[c]);
    office::EstiloCelda negrita;
    negrita.negrita = true;
    if (bien && !titulo.isEmpty()) bien = libro.escribir(0, 0, titulo.toUpper(), negrita);
    // Closed after a failed write too, before the file is removed; a failing close also counts as
    // a failed export.
    const bool cerrado = libro.cerrar();
    if (!bien || !cerrado) {
        QFile::remove(ruta);
        ui::informar(QStringLiteral("No se ha podido exportar a excel:\n\n") + libro.error());
        return {};
    }
    // The workbook is complete even if it cannot be opened, so its path is still returned.
    if (!sistema::abrirDocumento(ruta))
        ui::informar(QStringLiteral("No se ha podido abrir el libro ") + ruta);
    return ruta;
}

}  // namespace

QString GridToExcel(const QAbstractItemModel& modelo, const std::function<bool(int)>& columnaOculta,
                    const QString& titulo, const QString& hoja, QLabel* progreso, const QColor& colorApl) {
    QList<int> columnas;
    // An empty predicate hides nothing.
    for (int c = 0; c < modelo.columnCount(); ++c)
        if (!columnaOculta || !columnaOculta(c)) columnas << c;
    return GridToExcelColumnas(modelo, columnas, titulo, hoja, progreso, colorApl);
}

QString GridToExcel(const QTableView& rejilla, const QString& titulo, const QString& hoja, QLabel* progreso,
                    const QColor& colorApl) {
    const QAbstractItemModel* modelo = rejilla.model();
    if (!modelo) {
        ui::informar(QStringLiteral("No hay datos para exportar a excel."));
        return {};
    }
    QList<int> columnas;
    const QHeaderView* cabecera = rejilla.horizontalHeader();
    // v is a position on screen and logicalIndex gives its model column: with column 2 of three
    // dragged to the front, the list is 2, 0, 1.
    for (int v = 0; v < modelo->columnCount(); ++v) {
        const int c = cabecera ? cabecera->logicalIndex(v) : v;
        if (c >= 0 && !rejilla.isColumnHidden(c)) columnas << c;
    }
    return GridToExcelColumnas(*modelo, columnas, titulo, hoja, progreso, colorApl);
}

}  // namespace tesmira::shell
