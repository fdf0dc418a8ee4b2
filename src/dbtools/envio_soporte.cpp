/*
 * Prepares the file meant for support and shows the user its contents before it is sent.
 * NombreSubida makes the upload name, TextoIncidencia flattens the user's answer to a single line,
 * and PonerIncidencia writes such a line into the header of a finished file. ResumirEnvio works in
 * the other direction: it splits the bytes into lines, passes those after the header through the
 * caller's descifrar and counts the rows of each table. DatosEnvioSoporte displays that summary
 * and answers through accept or reject; the sending itself is left to the caller.
 */
#include "dbtools/envio_soporte.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "maintenance/consultas.h"
#include "platform/text/codec.h"

namespace tesmira::dbtools {

namespace {

// Header lines before the descriptors: "[Control]", Identificador, Nombre,
// Incidencia, Formato and the number of tables.
constexpr int kLineasCabecera = 6;
// Counted from one, so PonerIncidencia must pass four line ends to reach the end of this line.
constexpr int kLineaIncidencia = 4;
const QString kIncidencia = QStringLiteral("Incidencia=");

QPlainTextEdit* textoFijo(QWidget* padre, const QString& nombre, const QString& texto) {
    auto* t = new QPlainTextEdit(padre);
    t->setObjectName(nombre);
    t->setReadOnly(true);
    t->setLineWrapMode(QPlainTextEdit::NoWrap);
    t->setPlainText(texto);
    return t;
}

}  // namespace

// The comma is replaced before the blank test, so a name of commas alone also gets the substitute.
// "Uno, Dos" with code "12" gives "UNO  DOS_12.QOR", with two spaces.
QString NombreSubida(const QString& nombreEmpresa, const QString& codigo) {
    QString empresa = nombreEmpresa;
    empresa.replace(u',', u' ');
    if (empresa.trimmed().isEmpty()) empresa = QStringLiteral("CLIENTE DESCONOCIDO");
    QString nombre = (empresa + u'_' + codigo + QStringLiteral(".QOR")).toUpper();
    // The check runs on the finished capitals because toUpper can leave Windows-1252: "µ" becomes
    // the Greek capital letter, which that code page lacks. Replacing both slashes keeps the name
    // a single path component.
    for (QChar& c : nombre)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ||
            !texto::representableEnWindows1252(QString(c)))
            c = u'_';
    return nombre;
}

QString TextoIncidencia(const QString& respuesta) {
    QString t = QStringLiteral("Versión ") + QString::fromLatin1(kVersionIncidencia) + QStringLiteral("\r\n\r\n") +
                respuesta;
    // A lone CR or LF (a text box gives LF) would split the header line too.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("¬"));
    // The CR LF pair has to be replaced before the single characters: "a", CR, LF, "b" gives one
    // "¬", while the other order would give two.
    t.replace(u'\r', u'¬');
    t.replace(u'\n', u'¬');
    // The importer refuses a line holding any other control character or an
    // undefined byte.
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x81 || c.unicode() == 0x8D || c.unicode() == 0x8F ||
            c.unicode() == 0x90 || c.unicode() == 0x9D)
            c = u' ';
    return t;
}

QByteArray PonerIncidencia(const QByteArray& fichero, const QString& incidencia) {
    // Only the header's line: a row holding the same text stays as it is.
    const QByteArray marca = "\r\n" + kIncidencia.toLatin1();
    // After the loop this is the offset where the fifth line starts, or -1 when the file has fewer
    // than four line ends.
    qsizetype finCabecera = 0;
    for (int n = 0; n < kLineaIncidencia && finCabecera >= 0; ++n) {
        finCabecera = fichero.indexOf("\r\n", finCabecera);
        if (finCabecera >= 0) finCabecera += 2;
    }
    const qsizetype i = fichero.indexOf(marca);
    // The mark begins with the previous line's CR LF, so it matches only at a line start, and i +
    // 2 is where the line begins. With "[Control]", "Identificador=1", "Nombre=A" and
    // "Incidencia=", the mark is at 36, the line at 38 and the limit at 51, so it is accepted.
    if (i < 0 || (finCabecera >= 0 && i + 2 >= finCabecera)) return fichero;
    const qsizetype inicio = i + marca.size();
    const qsizetype fin = fichero.indexOf("\r\n", inicio);
    if (fin < 0) return fichero;
    // The old value is dropped and its line end kept; an empty value works too, as fin then equals
    // inicio. The new text must hold no line break, which TextoIncidencia ensures.
    return fichero.left(inicio) + texto::aWindows1252(incidencia) + fichero.mid(fin);
}

ResumenEnvio ResumirEnvio(const QByteArray& bytes, const QString& servidor, const QString& rutaRemota,
                          const std::function<QString(const QString&)>& descifrar) {
    ResumenEnvio r;
    r.servidor = servidor;
    r.rutaRemota = rutaRemota;
    QStringList nombres;
    mnt::CargarTablasCodigo(nombres);
    // One counter per entry of nombres, so a table's code is the index in both lists.
    std::vector<int> filas(std::size_t(nombres.size()), 0);
    const QStringList lineas = texto::dividirLineas(texto::desdeWindows1252(bytes));
    // The last header line holds the number of descriptors; toInt gives 0 when it is not a number,
    // and the rows are then taken to start right after the header.
    const int tablas = lineas.size() >= kLineasCabecera ? lineas[kLineasCabecera - 1].trimmed().toInt() : 0;
    for (int i = 0; i < lineas.size(); ++i) {
        QString l = lineas[i];
        // Header lines are read as they stand; the others must be converted before the row code
        // can be recognised.
        if (i >= kLineasCabecera) l = descifrar(l);
        else if (l.startsWith(kIncidencia) && r.incidencia.isEmpty()) r.incidencia = l.mid(kIncidencia.size());
        // Descriptors are skipped: with 3 tables, rows start at index 9. A row beginning "07-"
        // adds one to filas[7]; the range test matters because the two characters could also read
        // as "-1" or as a code beyond the list.
        if (i >= kLineasCabecera + tablas && l.size() >= 3 && l[2] == u'-') {
            bool ok = false;
            const int n = l.left(2).toInt(&ok);
            if (ok && n >= 0 && n < int(filas.size())) ++filas[std::size_t(n)];
        }
        r.lineas << l;
    }
    for (int n = 0; n < nombres.size(); ++n)
        if (!nombres[n].isEmpty()) r.tablas.push_back({nombres[n], filas[std::size_t(n)]});
    return r;
}

// The summary is moved into resumen_, so the body must read the member; the parameter no longer
// holds the data.
DatosEnvioSoporte::DatosEnvioSoporte(const QByteArray& bytes, ResumenEnvio resumen, QWidget* padre)
    : QDialog(padre), bytes_(bytes), resumen_(std::move(resumen)) {
    setObjectName(QStringLiteral("DatosEnvioSoporte"));
    setWindowTitle(QStringLiteral("Datos que se enviarán al soporte"));
    setModal(true);

    auto* datos = new QGridLayout;
    datos->addWidget(new QLabel(QStringLiteral("Servidor:"), this), 0, 0);
    LbServidor = new QLabel(resumen_.servidor, this);
    LbServidor->setObjectName(QStringLiteral("LbServidor"));
    LbServidor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    datos->addWidget(LbServidor, 0, 1);
    datos->addWidget(new QLabel(QStringLiteral("Fichero:"), this), 1, 0);
    LbFichero = new QLabel(resumen_.rutaRemota, this);
    LbFichero->setObjectName(QStringLiteral("LbFichero"));
    LbFichero->setTextInteractionFlags(Qt::TextSelectableByMouse);
    datos->addWidget(LbFichero, 1, 1);
    datos->setColumnStretch(1, 1);

    // The incident as the user wrote it: each "¬" is a line break of the text.
    TxIncidencia = textoFijo(this, QStringLiteral("TxIncidencia"), QString(resumen_.incidencia).replace(u'¬', u'\n'));
    // textoFijo turns wrapping off, which suits the file's lines but not running text.
    TxIncidencia->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    TbTablas = new QTableWidget(int(resumen_.tablas.size()), 2, this);
    TbTablas->setObjectName(QStringLiteral("TbTablas"));
    TbTablas->setHorizontalHeaderLabels({QStringLiteral("Tabla"), QStringLiteral("Filas")});
    TbTablas->verticalHeader()->hide();
    TbTablas->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    TbTablas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TbTablas->setSelectionMode(QAbstractItemView::NoSelection);
    for (int i = 0; i < int(resumen_.tablas.size()); ++i) {
        TbTablas->setItem(i, 0, new QTableWidgetItem(resumen_.tablas[std::size_t(i)].nombre));
        auto* n = new QTableWidgetItem(QString::number(resumen_.tablas[std::size_t(i)].filas));
        n->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TbTablas->setItem(i, 1, n);
    }
    TbTablas->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    TbTablas->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    TxContenido = textoFijo(this, QStringLiteral("TxContenido"), resumen_.lineas.join(u'\n'));
    TxContenido->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    CmEnviar = new QPushButton(QStringLiteral("&Enviar"), this);
    CmEnviar->setObjectName(QStringLiteral("CmEnviar"));
    CmCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmCancelar->setObjectName(QStringLiteral("CmCancelar"));
    // With auto-default off on both buttons, Enter does not send the file by accident.
    CmEnviar->setAutoDefault(false);
    CmCancelar->setAutoDefault(false);
    connect(CmEnviar, &QPushButton::clicked, this, &QDialog::accept);
    connect(CmCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* arriba = new QHBoxLayout;
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(new QLabel(QStringLiteral("Incidencia:"), this));
    izquierda->addWidget(TxIncidencia);
    arriba->addLayout(izquierda, 3);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(new QLabel(QStringLiteral("Filas de cada tabla:"), this));
    derecha->addWidget(TbTablas);
    arriba->addLayout(derecha, 2);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(CmEnviar);
    botones->addWidget(CmCancelar);

    auto* todo = new QVBoxLayout(this);
    // The inner layouts were created without a parent; adding them here hands them over to the
    // dialog's layout.
    todo->addLayout(datos);
    todo->addLayout(arriba, 2);
    todo->addWidget(new QLabel(QStringLiteral("Contenido del fichero:"), this));
    todo->addWidget(TxContenido, 3);
    todo->addLayout(botones);
    resize(900, 680);
    // Focus starts on cancel, so a stray press of the space bar closes the window without
    // approving the sending.
    CmCancelar->setFocus(Qt::OtherFocusReason);
}

}  // namespace tesmira::dbtools
