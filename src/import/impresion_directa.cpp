/*
 * Prints certificates one page each on the current printer, drawing a form page's cells over a
 * fixed picture. Both printing functions build one TrabajoCertificados, which loads the picture
 * and starts the painter at the first page and ends the print job when it goes out of scope. One
 * function writes each payee into page 1 of the form and prints that page again and again; the
 * other prints the pages as they already stand. Their steps go through paso, so an error can be
 * retried, and giving up ends the loop with the count of pages printed so far.
 */
#include "import/impresion_directa.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include "entries/calendario_fiestas.h"
#include "forms/dibujo_hoja.h"
#include "forms/reglas_panel.h"
#include "import/marco.h"
#include "platform/db/basedatos.h"
#include "platform/system/carpetas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/impresora.h"
#include "shell/ajustes.h"
#include "shell/errores.h"

namespace tesmira::import {

namespace {

// One function object shared by the setter and hoyCertificados. It starts empty, and while it is
// empty the computer's date is used.
std::function<QDate()>& reloj() {
    static std::function<QDate()> r;
    return r;
}

// One print job on the current printer, a page at a time, every page over the
// same picture of the program folder's year folder.
class TrabajoCertificados {
public:
    TrabajoCertificados(const QString& imagen, int puntos) : imagen_(imagen), puntos_(puntos) {}
    ~TrabajoCertificados() {
        // The painter is active only once imprimir has started it; a job that never got that far
        // has nothing to end.
        if (p_.isActive()) p_.end();
    }

    void imprimir(const forms::HojaImpreso& hoja) {
        // Loaded at the first page and kept for the rest. After a failed load the image is still
        // null, so a retry looks for the file again.
        if (fondo_.isNull()) {
            const QString ruta = sistema::buscarSinDistinguirMayusculas(
                shell::PathAplicacion + shell::Ejercicio4() + QLatin1Char('/'), imagen_);
            if (!ruta.isEmpty()) fondo_.load(ruta);
            if (fondo_.isNull()) throw shell::ErrorApl(53, QStringLiteral("No se encuentra el fichero ") + imagen_);
        }
        QPrinter& impresora = ui::impresoraActual();
        // Starting the painter already gives the first page, so newPage is asked for only when
        // paginas_ is above 0. If drawing fails on the first page, a retry finds the painter
        // active and draws on that same page.
        if (!p_.isActive()) {
            impresora.setFullPage(false);
            if (!p_.begin(&impresora))
                throw shell::ErrorApl(482, QStringLiteral("No se puede imprimir en '%1'.").arg(ui::nombreImpresoraActual()));
        } else if (paginas_ > 0 && !impresora.newPage()) {
            throw shell::ErrorApl(482, QStringLiteral("Error de impresora."));
        }
        forms::DibujarPaginaBorrador(p_, fondo_, hoja, puntos_);
        ++paginas_;
    }
    int paginas() const { return paginas_; }

private:
    QString imagen_;
    int puntos_;
    QImage fondo_;
    QPainter p_;
    int paginas_ = 0;
};

// A step that may fail: reported, repeated while the user asks to; false when
// given up.
bool paso(const QString& modulo, const QString& rutina, const std::function<void()>& f) {
    return shell::Reintentando(modulo, rutina, QString(), f) == shell::kHecho;
}

}  // namespace

void ponerHoyCertificados(std::function<QDate()> hoy) { reloj() = std::move(hoy); }
QDate hoyCertificados() { return reloj() ? reloj()() : QDate::currentDate(); }

int ErrorCertificado190ImprimirDirectamente(db::Recordset& perceptores, forms::ImpresoAbierto& im,
                                           const forms::FilaDatos& contribuyente) {
    const QString modulo = kModuloImportar;
    const QString rutina = QStringLiteral("ErrorCertificado190ImprimirDirectamente()");
    ui::informar(QStringLiteral("ATENCION. \r\rExisten más de 60 perceptores.  Se imprimiran todos los certificados "
                                "automaticamente. "),
                 QStringLiteral("Importación"));
    TrabajoCertificados trabajo(QStringLiteral("003EA01.JPG"), forms::TamañoFuente(QStringLiteral("003")));
    const auto t = [&](const char* c) { return contribuyente.texto(QString::fromLatin1(c)); };
    const QString titular =
        (t("Apellido1").trimmed() + u' ' + t("Apellido2").trimmed() + u' ' + t("Nombre").trimmed()).trimmed();
    if (!paso(modulo, rutina, [&] { perceptores.moveFirst(); })) return trabajo.paginas();
    while (!perceptores.eof()) {
        const bool hecho = paso(modulo, rutina, [&] {
            EscribirTexto(im, 1, 0, shell::Ejercicio4());
            EscribirTexto(im, 1, 1, perceptores["Nif"].toString());
            EscribirTexto(im, 1, 2, perceptores["Nombre"].toString());
            EscribirTexto(im, 1, 3, t("Nif"));
            EscribirTexto(im, 1, 4, titular);
            const QString clave = perceptores["ClavePercepcion"].toString().trimmed().toUpper();
            const int primera = clave == QLatin1String("I")                                    ? 10
                                : clave == QLatin1String("H")                                  ? 20
                                : clave == QLatin1String("J") || clave == QLatin1String("K") ? 25
                                                                                               : 15;
            int k = primera;
            for (const char* c : {"Percepcion", "Retencion", "Valoracion", "IngresoCuentaEfectuado",
                                  "IngresoCuentaRepercutido"})
                EscribirNumero(im, 1, k++, perceptores[QString::fromLatin1(c)].toDouble());
            const QDate hoy = hoyCertificados();
            EscribirTexto(im, 1, 30, t("Poblacion"));
            EscribirNumero(im, 1, 31, hoy.day());
            EscribirTexto(im, 1, 32, entries::NombreMes(hoy.month()));
            EscribirTexto(im, 1, 33, QString::number(hoy.year()));
            EscribirTexto(im, 1, 34, t("PersonaContacto"));
            trabajo.imprimir(im.hoja(1));
            for (int b = 10; b <= 29; ++b) EscribirNumero(im, 1, b, 0);
            perceptores.moveNext();
        });
        if (!hecho) break;
    }
    return trabajo.paginas();
}

int ImprimirCertificados184Directamente(const forms::ImpresoAbierto& im) {
    ui::CursorEspera espera;
    TrabajoCertificados trabajo(QStringLiteral("008EA01.JPG"), forms::TamañoFuente(QStringLiteral("008")));
    constexpr int kSlotNombre = 14;
    for (int n = 1; n <= im.numHojas(); ++n) {
        const forms::HojaImpreso& h = im.hoja(n);
        // The size test comes first because it keeps the index into Campos in range.
        if (kSlotNombre >= forms::NumeroCeldas(h) || h.Campos[kSlotNombre].ValorAlfa.trimmed().isEmpty()) continue;
        if (!paso(QString(), QStringLiteral("Certificado modelo 184()"), [&] { trabajo.imprimir(h); })) break;
    }
    return trabajo.paginas();
}

}  // namespace tesmira::import
