/*
 * Orders and matches text on two levels: each character gets a primary weight for its letter and a
 * secondary one for its accent; letters decide first and accents only break ties. The UTF-8
 * compareText does the work, and both the SQLite callback and the QString overload lead to it.
 * sameName and nameKey take a shorter way through the same folding, plegar, so equality, hash keys
 * and index order must stay in step: a change to folding or weights affects all three.
 */
#include "platform/db/cotejo.h"

#include <sqlite3.h>

#include <QChar>
#include <QList>

namespace tesmira::db {

namespace {

// Accent marks, the secondary weight.
enum : unsigned char { kSin = 0, kAgudo, kGrave, kCircunflejo, kDieresis, kTilde, kAnillo, kCedilla, kBarra };

// Primary weights are twice the folded code point, which leaves an odd slot after each letter: n
// is 220, ñ takes 221 and o is 222.
struct Peso {
    char32_t primario;
    unsigned char secundario;
};

// Lower-case Latin-1 letters 0xE0..0xFF: base letter and accent (0 base = own letter).
struct Latin1 {
    char base;
    unsigned char acento;
};
constexpr Latin1 kLatin1[32] = {
    {'a', kGrave}, {'a', kAgudo}, {'a', kCircunflejo}, {'a', kTilde},      // e0..e3
    {'a', kDieresis}, {'a', kAnillo}, {0, 0}, {'c', kCedilla},            // e4..e7 (æ own)
    {'e', kGrave}, {'e', kAgudo}, {'e', kCircunflejo}, {'e', kDieresis},  // e8..eb
    {'i', kGrave}, {'i', kAgudo}, {'i', kCircunflejo}, {'i', kDieresis},  // ec..ef
    {0, 0}, {0, 0}, {'o', kGrave}, {'o', kAgudo},                         // f0 ð, f1 ñ (special)
    {'o', kCircunflejo}, {'o', kTilde}, {'o', kDieresis}, {0, 0},         // f4..f7 (÷ own)
    {'o', kBarra}, {'u', kGrave}, {'u', kAgudo}, {'u', kCircunflejo},     // f8..fb
    {'u', kDieresis}, {'y', kAgudo}, {0, 0}, {'y', kDieresis},            // fc..ff (þ own)
};

inline char32_t plegar(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Latin-1 capitals lie 32 below their small letters; 0xD7 is the multiplication sign and has
    // no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c < 0x100) return c;
    return QChar::toCaseFolded(c);
}

inline Peso peso(char32_t c) {
    c = plegar(c);
    if (c < 0x80) return {c * 2, kSin};
    if (c == 0xF1) return {'n' * 2 + 1, kSin};  // ñ, right after n
    if (c >= 0xE0 && c <= 0xFF) {
        const Latin1& l = kLatin1[c - 0xE0];
        // á gives 'a' * 2 = 194 with kAgudo. A zero base falls through to the character's own
        // weight, so æ (460) sorts after z (244).
        if (l.base) return {static_cast<char32_t>(l.base) * 2, l.acento};
    }
    return {c * 2, kSin};
}

// Next code point of UTF-8 text; malformed bytes stand for themselves.
inline char32_t siguiente(const unsigned char*& p, const unsigned char* fin) {
    unsigned char b = *p++;
    if (b < 0x80) return b;
    int extra;
    char32_t c;
    if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; }
    else return b;
    const unsigned char* q = p;
    for (int i = 0; i < extra; ++i) {
        // p has passed the lead byte only, so a cut or broken sequence yields that one byte and
        // decoding resumes at the next.
        if (q >= fin || (*q & 0xC0) != 0x80) return b;
        c = (c << 6) | (*q++ & 0x3F);
    }
    p = q;
    return c;
}

int cotejar(void*, int na, const void* a, int nb, const void* b) {
    return compareText(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

}  // namespace

int compareText(const char* a, int na, const char* b, int nb) {
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    const unsigned char* fa = pa + na;
    const unsigned char* fb = pb + nb;
    int secundaria = 0;
    while (pa < fa && pb < fb) {
        // ASCII on both sides: no accents, only case.
        unsigned char x = *pa, y = *pb;
        if ((x | y) < 0x80) {
            ++pa;
            ++pb;
            if (x == y) continue;
            if (x >= 'A' && x <= 'Z') x += 32;
            if (y >= 'A' && y <= 'Z') y += 32;
            if (x != y) return x < y ? -1 : 1;
            continue;
        }
        Peso wa = peso(siguiente(pa, fa));
        Peso wb = peso(siguiente(pb, fb));
        if (wa.primario != wb.primario) return wa.primario < wb.primario ? -1 : 1;
        // Only the first accent difference counts, and it must not end the loop: in "áb" against
        // "ac" the accent says 1, but b against c then returns -1.
        if (!secundaria && wa.secundario != wb.secundario) secundaria = wa.secundario < wb.secundario ? -1 : 1;
    }
    // When one text runs out, the longer one is greater whatever the accents: "á" comes before
    // "ab".
    if (pa < fa) return 1;
    if (pb < fb) return -1;
    return secundaria;
}

int compareText(const QString& a, const QString& b) {
    QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return compareText(ua.constData(), ua.size(), ub.constData(), ub.size());
}

int registerCollation(sqlite3* db) {
    return sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, cotejar, nullptr);
}

bool sameName(const QString& a, const QString& b) {
    if (a.size() != b.size()) {
        // Case folding may change lengths only outside Latin-1; compare fully then.
        return compareText(a, b) == 0;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y) continue;
        if (x < 0x100 && y < 0x100) {
            if (plegar(x) != plegar(y)) return false;
            continue;
        }
        // Above Latin-1 a unit may be half of a surrogate pair, so the full comparison by code
        // points decides.
        return compareText(a, b) == 0;
    }
    return true;
}

QString nameKey(const QString& name) {
    QString r;
    r.reserve(name.size());
    for (char32_t c : name.toUcs4()) {
        // Accents stay in the key: "Año" and "AÑO" share one, "a" and "á" do not.
        char32_t f = plegar(c);
        if (f < 0x10000) r.append(QChar(static_cast<char16_t>(f)));
        else r.append(QString::fromUcs4(&f, 1));
    }
    return r;
}

}  // namespace tesmira::db
