/*
 * Gives a failure of the database layer its message and its class. The constructor joins number,
 * description and object into the text that what() returns and keeps the parts for the accessors.
 * The predicates look at the number alone, so neither the wording nor the SQLite code affects how
 * a failure is classed. descripcionError holds the standard texts; the throwing code looks one up
 * and passes it in, since the constructor does not fetch it.
 */
#include "platform/db/error_bd.h"

namespace tesmira::db {

namespace {

// Number 3024 with its standard text and the object "datos.db" gives "3024: No se encuentra el
// archivo. (datos.db)".
std::string textoCompleto(long numero, const QString& descripcion, const QString& objeto) {
    QString t = QString::number(numero) + QStringLiteral(": ") + descripcion;
    // The object is left out when the description already contains it in the same case. Syntax
    // errors of the schema reader start with the source's name and pass that name as the object
    // too, so it appears once.
    if (!objeto.isEmpty() && !descripcion.contains(objeto)) t += QStringLiteral(" (") + objeto + ')';
    return t.toStdString();
}

}  // namespace

// The base class is initialised before the members, so the joined text is built from the
// parameters and not from the fields.
DbError::DbError(long numero, const QString& descripcion, const QString& objeto, int codigoSqlite)
    : std::runtime_error(textoCompleto(numero, descripcion, objeto)),
      numero_(numero),
      descripcion_(descripcion),
      objeto_(objeto),
      sqlite_(codigoSqlite) {}

// A number missing from this list counts as not locked. Only 3045, 3260 and 3262 have constants in
// err; the others appear here by value, so a search for constants does not find them.
bool DbError::isLocked() const {
    switch (numero_) {
        case 3000: case 3006: case 3008: case 3009: case 3045: case 3185: case 3186: case 3187:
        case 3188: case 3189: case 3260: case 3261: case 3262: case 3356:
            return true;
        default:
            return false;
    }
}

// 3197 is in neither of the other two classes, so code that tests only isLocked and isDamaged does
// not notice it.
bool DbError::isChanged() const { return numero_ == err::kDataChanged; }

// 3051 belongs here although its text speaks of exclusive use or missing permission, so a file
// that merely cannot be opened is classed as damaged too.
bool DbError::isDamaged() const {
    return numero_ == 3049 || numero_ == 3051 || numero_ == 3343;
}

// The texts are fixed and name no table or file. Callers pass that as the object or append
// details, as generarBaseDatos does with the messages of the integrity check. A constant added to
// err needs a case here, or its description comes out empty.
QString descripcionError(long numero) {
    switch (numero) {
        case err::kInvalidArgument: return QStringLiteral("Argumento no válido.");
        case err::kTableExists: return QStringLiteral("La tabla ya existe.");
        case err::kNoCurrentIndex: return QStringLiteral("Operación no válida sin un índice activo.");
        case err::kUpdateWithoutEdit: return QStringLiteral("Actualizar o CancelarActualización sin AgregarNuevo o Modificar.");
        case err::kNoCurrentRecord: return QStringLiteral("No hay un registro activo.");
        case err::kDuplicateKey:
            return QStringLiteral("Los cambios no se realizaron porque crearían valores duplicados en el índice, "
                                  "clave principal o relación.");
        case err::kFileNotFound: return QStringLiteral("No se encuentra el archivo.");
        case err::kDiskFull: return QStringLiteral("No hay espacio suficiente en el disco.");
        case err::kReadOnly: return QStringLiteral("No se puede actualizar. La base de datos o el objeto es de sólo lectura.");
        case err::kNoTransaction: return QStringLiteral("Se intentó confirmar o deshacer una transacción sin haberla iniciado.");
        case err::kResources: return QStringLiteral("Recursos del sistema excedidos.");
        case err::kDiskError: return QStringLiteral("Error de disco o de red.");
        case err::kFileInUse: return QStringLiteral("No se pudo usar el archivo; ya está en uso.");
        case err::kDamaged:
            return QStringLiteral("No se puede abrir la base de datos. Puede que no sea una base de datos que "
                                  "reconozca la aplicación o que el archivo esté dañado.");
        case err::kCannotOpen:
            return QStringLiteral("No se puede abrir el archivo. Está abierto en modo exclusivo por otro usuario "
                                  "o no tiene permiso para ver sus datos.");
        case err::kNullInIndex: return QStringLiteral("El índice o la clave principal no pueden contener un valor nulo.");
        case err::kCancelled: return QStringLiteral("Operación cancelada.");
        case err::kTooFewParameters: return QStringLiteral("Pocos parámetros o nombre de campo desconocido.");
        case err::kSyntax: return QStringLiteral("Error de sintaxis en la instrucción SQL.");
        case err::kTableNotFound: return QStringLiteral("No se encuentra la tabla o consulta de entrada.");
        case err::kFieldTooSmall:
            return QStringLiteral("El campo es demasiado pequeño para aceptar la cantidad de datos que intentó agregar.");
        case err::kFieldNotUpdatable: return QStringLiteral("No se puede actualizar el campo.");
        case err::kRecordDeleted: return QStringLiteral("El registro se ha eliminado.");
        case err::kFieldExists: return QStringLiteral("No se puede definir un campo más de una vez.");
        case err::kDataChanged:
            return QStringLiteral("Los datos han cambiado. Otro usuario modificó el registro después de leerlo.");
        case err::kDatabaseExists: return QStringLiteral("La base de datos ya existe.");
        case err::kNotSupported: return QStringLiteral("La operación no es compatible con este tipo de objeto.");
        case err::kLocked:
            return QStringLiteral("No se pudo actualizar; bloqueado por otro usuario o programa.");
        case err::kTableInUse: return QStringLiteral("No se pudo bloquear la tabla; está en uso.");
        case err::kItemNotFound: return QStringLiteral("Elemento no encontrado en esta colección.");
        case err::kFieldInIndex: return QStringLiteral("No se puede eliminar un campo que forma parte de un índice.");
        case err::kPrimaryExists: return QStringLiteral("La clave principal ya existe.");
        case err::kIndexExists: return QStringLiteral("El índice ya existe.");
        case err::kNotNull: return QStringLiteral("El campo no puede contener un valor nulo.");
        case err::kZeroLength: return QStringLiteral("El campo no puede ser una cadena de longitud cero.");
        case err::kUnrecognisedFormat: return QStringLiteral("Formato de base de datos no reconocido.");
        case err::kOverflow: return QStringLiteral("Desbordamiento del campo numérico.");
        case err::kObjectClosed: return QStringLiteral("El objeto ya no es válido.");
        case err::kConversion: return QStringLiteral("Error en la conversión de tipos de datos.");
        case err::kNotAnIndex: return QStringLiteral("No es un índice de esta tabla.");
        default: return {};
    }
}

}  // namespace tesmira::db
