// Two users of one data folder: while the taxpayer window shows a row, another
// process changes it. The save is refused with its own question; a retry reads
// the row again and writes, a cancel offers to read the other user's version.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTest>

#include "maintenance/entrada_datos.h"
#include "mnt_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using mnt::ventanas::EntradaDatos;

const QString kModificado = "Otro usuario ha modificado este registro de Contribuyentes";
const QString kReleer = "¿Volver a leer el registro?";

class OtroUsuario : public ::testing::Test {
protected:
    void SetUp() override {
        insertar(gen(), "Contribuyentes",
                 {{"Codigo", "A1"}, {"Apellido1", "GARCIA"}, {"Apellido2", "RUIZ"}, {"Nif", "12345678Z"},
                  {"SociedadCivil", "No"}, {"Apl1", 1}, {"Apl2", 0}, {"Apl3", 0}, {"Apl4", 0}, {"Apl5", 0}});
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
    }
    void TearDown() override { shell::restablecerEntornoOpciones(); }

    db::Database& gen() { return entorno.datos.gen(); }
    QString columna(const char* c) {
        return leer(gen(), "Contribuyentes", QString::fromLatin1(c), "Codigo = ?", {"A1"}).toString();
    }

    // The other user, in a process of its own, on the same GEN24.MDB.
    void otroUsuarioCambia(const QString& col, const QString& valor) {
        QProcess p;
        p.start(QStringLiteral(TESMIRA_OTRO_USUARIO),
                {entorno.datos.rutaGen(), "Contribuyentes", col, valor, "A1"});
        ASSERT_TRUE(p.waitForFinished(20000));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // The window on A1 with "LOPEZ" typed into the second surname.
    void abrirYTeclear(EntradaDatos& v) {
        v.Cargar();
        activar(v);
        ASSERT_EQ(v.texto(0), "A1");
        QTest::mouseClick(v.Cmp(2), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        ASSERT_EQ(QApplication::focusWidget(), v.Cmp(2));
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::SelectAll);
        QTest::keyClicks(QApplication::focusWidget(), "LOPEZ");
        QApplication::processEvents();
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
};

TEST_F(OtroUsuario, ARetryReadsTheRowAgainAndWrites) {
    EntradaDatos v;
    abrirYTeclear(v);
    otroUsuarioCambia("Telefono", "911111111");
    guion.esperarMensaje(kModificado, Respuesta::Reintentar);
    QTest::mouseClick(v.LbOp[2], Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QApplication::processEvents();
    EXPECT_EQ(guion.pendientes(), 0);
    // One question, answered once: the retry went through.
    int preguntas = 0;
    for (const DialogoMostrado& d : guion.mostrados()) preguntas += d.texto.contains(kModificado) ? 1 : 0;
    EXPECT_EQ(preguntas, 1);
    EXPECT_FALSE(v.MarcaCambios());
    EXPECT_EQ(columna("Apellido2"), "LOPEZ");
    EXPECT_EQ(entorno.datos.ws().transactionLevel(), 0);
    v.Descargar();
}

TEST_F(OtroUsuario, ACancelOffersTheOtherUsersVersion) {
    for (const bool releer : {false, true}) {
        SCOPED_TRACE(releer ? "read again" : "keep the edit");
        EntradaDatos v;
        abrirYTeclear(v);
        otroUsuarioCambia("Apellido1", releer ? "MARTIN" : "MORA");
        guion.esperarMensaje(kModificado, Respuesta::Cancelar);
        guion.esperarMensaje(kReleer, releer ? Respuesta::Si : Respuesta::No);
        QTest::mouseClick(v.LbOp[2], Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QApplication::processEvents();
        EXPECT_EQ(guion.pendientes(), 0);
        // Nothing of this user was written.
        EXPECT_EQ(columna("Apellido1"), releer ? "MARTIN" : "MORA");
        EXPECT_EQ(columna("Apellido2"), "RUIZ");
        if (releer) {
            EXPECT_EQ(v.texto(1), "MARTIN");
            EXPECT_EQ(v.texto(2), "RUIZ");
            EXPECT_FALSE(v.MarcaCambios());
        } else {
            EXPECT_EQ(v.texto(1), "GARCIA");
            EXPECT_EQ(v.texto(2), "LOPEZ");
            EXPECT_TRUE(v.MarcaCambios());
        }
        v.Descargar();
        gen().execute("UPDATE " + gen().table("Contribuyentes") + " SET Apellido1 = 'GARCIA'");
    }
}

}  // namespace
}  // namespace tesmira::pruebas
