#pragma once
// Shared by the listing benchmarks: a checksum of laid-out pages, so that a
// change that makes a listing faster is seen to leave its pages as they were,
// and the bare SQLite round trip through a scratch table that the raw
// pipelines of the books time beside the program's own.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include "platform/db/valor.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/text/moneda.h"

namespace tesmira::bench {

// A fixed print time: the headings' "%D" and "%T" must not move the checksum.
inline report::LayoutOptions opcionesFijas() {
    report::LayoutOptions o;
    o.printTime = QDateTime(QDate(2024, 7, 1), QTime(9, 30));
    return o;
}

// FNV-1a over every item of every page: kind, place, size, text and face.
// 32 bits, so that a benchmark counter holds it exactly.
inline double sumaPaginas(const report::Document& doc) {
    std::uint32_t h = 2166136261u;
    auto bytes = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    };
    auto entero = [&](int v) { bytes(&v, sizeof v); };
    auto rect = [&](const QRect& r) {
        entero(r.x());
        entero(r.y());
        entero(r.width());
        entero(r.height());
    };
    for (const report::Page& p : doc.pages) {
        entero(-1);
        for (const report::PageItem& item : p.items) {
            entero(static_cast<int>(item.index()));
            if (const auto* t = std::get_if<report::TextItem>(&item)) {
                rect(t->rect);
                bytes(t->text.constData(), static_cast<std::size_t>(t->text.size()) * sizeof(QChar));
                entero(static_cast<int>(t->font.size * 100));
                entero(t->font.bold);
                entero(static_cast<int>(t->alignment));
            } else if (const auto* b = std::get_if<report::BoxItem>(&item)) {
                rect(b->rect);
            } else if (const auto* l = std::get_if<report::LineItem>(&item)) {
                entero(l->from.x());
                entero(l->from.y());
                entero(l->to.x());
                entero(l->to.y());
            } else if (const auto* f = std::get_if<report::PictureItem>(&item)) {
                rect(f->rect);
            }
        }
    }
    return static_cast<double>(h);
}

// FNV-1a of a file's bytes, 32 bits.
inline double sumaBytes(const QByteArray& b) {
    std::uint32_t h = 2166136261u;
    for (const char c : b) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return static_cast<double>(h);
}

// The bare SQLite round trip through the scratch book table, made anew by the
// program beforehand: one prepared INSERT in one transaction, numbering the
// rows of one run, and one prepared SELECT of that run back in their order,
// each value converted once to what the report takes. The table keeps its own
// definition (text sizes checked, counter and key kept up) as for the program.
class TablaCruda {
public:
    enum Tipo { Texto, Fecha, Importe };

    TablaCruda(sqlite3* db, QByteArray tabla, QStringList columnas, std::vector<Tipo> tipos)
        : db_(db), tabla_(std::move(tabla)), columnas_(std::move(columnas)), tipos_(std::move(tipos)) {}
    ~TablaCruda() { sqlite3_finalize(ins_); }

    // Opens the transaction of one run's rows; the columns' parameters are 3
    // onwards (1 and 2 are the run and its row number).
    void empezar() {
        ok(sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr));
        // As the listing does: the rows bring their numbers, so the counter's
        // per-row triggers are set aside and the counter moved once at the end.
        for (const char* t : {"numera", "semilla", "cambio"}) {
            const QByteArray sql = "DROP TRIGGER IF EXISTS \"" + tabla_ + "$Contador$" + t + '"';
            ok(sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr));
        }
        sqlite3_finalize(ins_);
        ins_ = nullptr;
        QByteArray sql = "INSERT INTO " + tabla_ + " (Id, Contador, " + columnas_.join(',').toUtf8() + ") VALUES (?, ?";
        for (int i = 0; i < columnas_.size(); ++i) sql += ",?";
        sql += ")";
        ok(sqlite3_prepare_v2(db_, sql.constData(), -1, &ins_, nullptr));
        contador_ = 0;
    }
    sqlite3_stmt* insercion() const { return ins_; }
    // Steps the bound row and clears the binds for the next one.
    void fila() {
        sqlite3_bind_text(ins_, 1, kId, -1, SQLITE_STATIC);
        sqlite3_bind_int64(ins_, 2, ++contador_);
        if (sqlite3_step(ins_) != SQLITE_DONE) ok(sqlite3_errcode(db_));
        sqlite3_reset(ins_);
        sqlite3_clear_bindings(ins_);
    }
    void terminar() {
        const QByteArray sql = "UPDATE _tesmira_counters SET next = max(next, (SELECT max(Contador) FROM " + tabla_ +
                               ") + 1) WHERE tbl = '" + tabla_ + "'";
        ok(sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr));
        ok(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
    }

    // The rows back, in insertion order, as the report's data.
    std::shared_ptr<report::RowList> leer() const {
        QByteArray sql = "SELECT " + columnas_.join(',').toUtf8() + " FROM " + tabla_ + " WHERE Id = ? ORDER BY Contador";
        sqlite3_stmt* s = nullptr;
        ok(sqlite3_prepare_v2(db_, sql.constData(), -1, &s, nullptr));
        sqlite3_bind_text(s, 1, kId, -1, SQLITE_STATIC);
        auto datos = std::make_shared<report::RowList>(columnas_);
        const int n = static_cast<int>(columnas_.size());
        QVariantList v;
        while (sqlite3_step(s) == SQLITE_ROW) {
            v.clear();
            for (int i = 0; i < n; ++i) {
                if (sqlite3_column_type(s, i) == SQLITE_NULL) {
                    v << QVariant();
                    continue;
                }
                switch (tipos_[static_cast<std::size_t>(i)]) {
                case Importe: v << QVariant::fromValue(db::monedaDesdeReal(sqlite3_column_double(s, i))); break;
                case Fecha: {
                    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                    v << QVariant(db::fechaIsoEstricta(t, static_cast<std::size_t>(sqlite3_column_bytes(s, i)))
                                      .value_or(QDate()));
                    break;
                }
                default:
                    v << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                           sqlite3_column_bytes(s, i));
                }
            }
            datos->add(v);
        }
        sqlite3_finalize(s);
        return datos;
    }

private:
    void ok(int rc) const {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    static constexpr const char* kId = "1.00";
    sqlite3* db_;
    QByteArray tabla_;
    QStringList columnas_;
    std::vector<Tipo> tipos_;
    sqlite3_stmt* ins_ = nullptr;
    std::int64_t contador_ = 0;
};

// Binds a column's value as it came from a raw SELECT (text, REAL or NULL).
inline void pasarColumna(sqlite3_stmt* destino, int k, sqlite3_stmt* origen, int i) {
    sqlite3_bind_value(destino, k, sqlite3_column_value(origen, i));
}
inline void ponerTexto(sqlite3_stmt* s, int k, const char* t) { sqlite3_bind_text(s, k, t, -1, SQLITE_STATIC); }
inline void ponerReal(sqlite3_stmt* s, int k, double d) { sqlite3_bind_double(s, k, d); }

// One VAT line of a book's row from parameter `desde` on: base, rate, quota,
// deductible, no surcharge; then the row is written.
inline void lineaIva(TablaCruda& t, sqlite3_stmt* origen, int desde, int base, double tipo, int cuota) {
    sqlite3_stmt* ins = t.insercion();
    pasarColumna(ins, desde, origen, base);
    ponerReal(ins, desde + 1, tipo);
    pasarColumna(ins, desde + 2, origen, cuota);
    ponerTexto(ins, desde + 3, "Sí");
    ponerReal(ins, desde + 4, 0);
    ponerReal(ins, desde + 5, 0);
    t.fila();
}

}  // namespace tesmira::bench
