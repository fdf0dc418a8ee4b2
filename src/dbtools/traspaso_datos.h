#pragma once
// The year roll-over without its window: the previous year's general and year
// databases are attached read-only to the workspace that holds this year's, so
// one transaction spans everything a code changes. Each code is carried inside
// a savepoint of its own and stamped last; commits come in groups.
#include <exception>
#include <functional>
#include <map>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "activities/bienes_inversion.h"
#include "maintenance/modelo_campos.h"
#include "platform/db/basedatos.h"
#include "platform/ui/dialogos.h"

namespace tesmira::dbtools {

// "lunes, 15 de enero de 2024 a las 10:30", in Spanish whatever the session's
// locale.
QString DiaHora(const QDateTime& momento);

// CbTras: what a run carries.
enum class ModoTraspaso { Todos = 0, ClientesProveedores347 = 1, BienesInversion = 2 };

// False for the tables never carried and those the mode leaves out.
bool FicheroAceptadoTE(const QString& tabla, ModoTraspaso modo);
// True when the numeric field keeps last year's value in that table.
bool CampoAceptadoTE(const QString& tabla, const QString& campo);
// The activity key of a VAT regime row from its type and heading.
QString ClaveActividadIva(const QString& tipoActividad, const QString& epigrafe);

// The databases of a carry-over, all on one workspace.
struct BasesTraspaso {
    db::Workspace* ws = nullptr;
    db::Database* gen = nullptr;     // this year's general database
    db::Database* apl = nullptr;     // this year's year database
    db::Database* genAnt = nullptr;  // last year's, read-only
    db::Database* aplAnt = nullptr;
};

class MotorTraspaso {
public:
    MotorTraspaso(const BasesTraspaso& bases, ModoTraspaso modo);

    ModoTraspaso modo() const { return modo_; }
    // The codes of this application between the limits (either order), in
    // code order.
    QStringList Codigos(const QString& desde, const QString& hasta) const;
    // The stamp's DiaHora when the code was carried before.
    std::optional<QString> CodigoTraspasado(const QString& codigo) const;
    // Tables of last year the mode carries and this year's database lacks.
    QStringList TablasQueFaltan() const;
    // The code's tables, taxpayer row and history. Throws on failure; the
    // caller owns the transaction.
    void TraspasarFicheros(const QString& codigo);
    void Sellar(const QString& codigo, const QDateTime& momento);
    // The firm-wide tables go with the first code of a run only; the run tells
    // the engine when that code has been committed (or rolled back).
    void ponerFirmaCopiada(bool copiada) { firmaCopiada_ = copiada; }
    bool firmaCopiada() const { return firmaCopiada_; }

    // Called between steps of a code (tests break the run there).
    std::function<void(const QString& punto)> puntoControl;

private:
    // A table of last year as a run sees it; the row mapping is made at the
    // first copy.
    struct Tabla {
        db::TableDef anterior;
        db::TableDef destino;
        bool existe = false;
        // The statements of the copy, made at the first code.
        bool preparada = false;
        QString leer, borrar, actual;
        bool porCodigo = true, borra = true, mantenerContador = true, filtrarExistentes = false;
        bool mapeada = false;
        std::vector<int> destinoDe;  // per field of last year's row; -1 left out
        std::vector<bool> guarda;    // numbers that keep their value
        db::Recordset nueva;         // the target, opened once
    };
    void copiarTabla(Tabla& t, const QString& codigo);
    void contribuyente(const QString& codigo);
    void amortizar(db::Recordset& nueva, const db::Recordset& anterior);
    void punto(const QString& p) const {
        if (puntoControl) puntoControl(p);
    }

    BasesTraspaso b_;
    ModoTraspaso modo_;
    bool firmaCopiada_ = false;
    QList<act::ClaseBien> clases_;
    mnt::ModeloCampos modeloBien_;
    std::vector<Tabla> tablas_;
    db::Recordset contribuyentesAnt_, contribuyentes_;
};

struct ResultadoTraspaso {
    QStringList traspasados;
    QStringList fallidos;
    bool cancelado = false;
};

// The loop of a run over its codes: questions, savepoints, stamps and the
// group commits. Every callback runs with nothing pending: the work before it
// has been committed.
class EjecucionTraspaso {
public:
    static constexpr int kCodigosPorGrupo = 100;
    int codigosPorGrupo = kCodigosPorGrupo;

    // Asked for a code carried before (unset: ChAviso not ticked). Si, No or
    // Cancelar.
    std::function<ui::Respuesta(const QString& codigo, const QString& diaHora)> preguntar;
    std::function<void(const QString& tabla)> avisarTablaFalta;
    // A code that failed; its work has been undone.
    std::function<void(const QString& codigo, std::exception_ptr error)> informarError;
    std::function<void(const QString& codigo)> progreso;
    std::function<QDateTime()> reloj = [] { return QDateTime::currentDateTime(); };
    // After each group commit (tests break the run there).
    std::function<void(int codigosHechos)> trasGrupo;

    ResultadoTraspaso ejecutar(MotorTraspaso& motor, db::Workspace& ws, const QStringList& codigos);
};

}  // namespace tesmira::dbtools
