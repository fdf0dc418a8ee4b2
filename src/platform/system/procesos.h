#pragma once
// Starting outside programs: a program and its argument list, never a shell
// command line, so no argument is ever interpreted.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tesmira::sistema {

// The absolute path of the program to run, or "" when it is refused: an absolute
// path must be an executable regular file; a bare name is accepted only for the
// desktop's helpers (xdg-open, xdg-email), looked up on PATH.
QString resolverPrograma(const QString& programa);

// Starts the program without waiting for it. The process id, 0 when it was refused
// or could not be started. `oculto` is accepted for the callers' sake: programs
// started from here get no console and no window of ours either way.
qint64 iniciarPrograma(const QString& programa, const QStringList& argumentos, bool oculto = false);

struct ResultadoEspera {
    bool iniciado = false;   // the program was accepted and started
    bool terminado = false;  // it ended by itself within the limit
    bool agotado = false;    // the limit passed; the program was killed
    int codigo = -1;         // exit code when it ended normally, -1 otherwise
};

// Starts the program and waits for its end, at most `limiteMs` milliseconds (0 or
// less: no limit). On time-out the program is killed. Its output is discarded.
ResultadoEspera ejecutarYEsperar(const QString& programa, const QStringList& argumentos,
                                 int limiteMs = 0, bool oculto = false);

// A wait with more say: the program's working folder, the windows kept painted
// while it runs (events other than input are handled), and its standard error
// read together with its output into `salida` when given.
struct OpcionesEspera {
    int limiteMs = 0;
    QString carpeta;
    bool pintar = false;
    bool conErrores = false;
};
ResultadoEspera ejecutarYEsperar(const QString& programa, const QStringList& argumentos,
                                 const OpcionesEspera& opciones, QByteArray* salida = nullptr);

// As ejecutarYEsperar, keeping what the program writes to its standard output in
// `salida` (for questions to the desktop's helpers).
ResultadoEspera ejecutarYLeerSalida(const QString& programa, const QStringList& argumentos,
                                    QByteArray& salida, int limiteMs = 0);

}  // namespace tesmira::sistema
