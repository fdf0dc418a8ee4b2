#pragma once
// The VAT return's simplified-regime pages (module and agrarian activities on
// pages 2 and 3) and, in the fourth quarter, the year's information of page 5.
// The sources are read with the rest of the import; writing needs no database.
#include <vector>

#include <QString>

#include "forms/impreso.h"
#include "platform/text/moneda.h"

namespace tesmira::import {

struct Fuentes303Simplificado {
    std::vector<forms::FilaDatos> simplificadas;  // Iva rows of Regimen "S", as stored
    // Fourth quarter only.
    bool otrosRegimenes = false;           // a row "E", or "G" other than a landlord's
    std::vector<forms::FilaDatos> todas;   // every row, the main activity first
    struct Anterior {
        int hoja, casilla;
        Moneda valor;
    };
    std::vector<Anterior> anteriores;      // the year's earlier 303 returns
    struct BasesAnio {
        bool hay = false;
        Moneda p4c2, p4c3, p5c76, p5c80, p5c81, p5c88;
    } basesAnio;                           // the year's general-regime sales
    Moneda ingresosSimplificado;           // the year's simplified-regime sales
};

// Reads what the pages need (inside the import's read transaction). `tabla`
// names the table being read; `modulo` becomes the title of the year's bases.
void LeerSimplificado303(const QString& codigo, const QString& clave, int trimestre, Fuentes303Simplificado& f,
                         std::optional<QString>& tabla, QString& modulo);

// The year's special bases from the general-regime sales read with the sources.
void AcumularBasesEspeciales303(forms::ImpresoAbierto& im, const Fuentes303Simplificado::BasesAnio& b);

// Places the activities, writes pages 2 and 3 with the simplified quotas s1..s3,
// and in the fourth quarter page 5 and ImporteAcumulado303. Shows the message
// about unregularised activities when it ends there.
void EscribirSimplificado303(forms::ImpresoAbierto& im, const Fuentes303Simplificado& f, int trimestre,
                             double discapacidad, Moneda s1, Moneda s2, Moneda s3);

}  // namespace tesmira::import
