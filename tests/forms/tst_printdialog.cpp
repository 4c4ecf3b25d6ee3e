#include "CompanyFixture.h"
#include "RecordingPresenter.h"
#include "RecordingReportEngine.h"

#include "data/Module1.h"
#include "forms/frmLstBase.h"
#include "reporting/clsListLabel.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

const char *kTemplate = R"(<html><body>
<p>FIRMA {{DENUMIRE}} CF {{KO_CODFISCAL}} BANCA {{KO_BANCA}}</p>
<h2>Lista {{Titlu}}</h2>
<table>{{#Detalii}}<tr><td>{{Denumire}}</td><td>{{Valoare}}</td></tr>{{/Detalii}}</table>
</body></html>
)";

// A dialog of the family as a window area would write one: a template, the company identity and
// one variable of its own.
class frmLstProba : public frmLstBase {
public:
    explicit frmLstProba(QString file, int emptyRowsStyle = -1) : frmLstBase(QStringLiteral("Proba")), m_file(std::move(file))
    {
        setEmptyRowsStyle(emptyRowsStyle);
    }
    QString extraColumn;   // a column of KO_INFO that does not exist makes the wrapper fail
    bool refuse = false;   // the dialog's own check fails (a client that does not exist)
    using frmLstBase::setClosesAfterCommand;

protected:
    QString templatePath() const override { return m_file; }
    bool addVariables(clsListLabel &ll, bool design) override
    {
        if (refuse) {
            if (design)
                stayOpen();
            return false;
        }
        addCompanyVariables(ll);
        ll.VarsExtra.Add(QStringLiteral("Titlu"), LL::TypeText, Value(QStringLiteral("Proba")));
        if (!extraColumn.isEmpty())
            ll.AddVarsFromRecordset(Module1::getDisconectedRecordset(QStringLiteral("SELECT * FROM KO_INFO")),
                                    {extraColumn});
        return true;
    }

private:
    QString m_file;
};

using TestSupport::pdfText;

}

class tst_PrintDialog : public QObject {
    Q_OBJECT

private:
    CompanyFixture fixture;
    Connection db;
    QString file;

    std::unique_ptr<frmLstProba> open(int emptyRowsStyle = -1, bool withRows = true)
    {
        auto d = std::make_unique<frmLstProba>(file, emptyRowsStyle);
        d->rs_child = db.query(withRows ? QStringLiteral("SELECT 'Taxa vamala' AS Denumire, 12.5 AS Valoare "
                                                         "UNION ALL SELECT 'Comision', 3")
                                        : QStringLiteral("SELECT 'x' AS Denumire, 1 AS Valoare WHERE 0"));
        d->show();
        if (!QTest::qWaitForWindowExposed(d.get()))
            qFatal("the dialog did not show");
        return d;
    }
    static QPushButton *button(QWidget *d, const char *name)
    {
        return TestSupport::child<QPushButton>(d, QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        fixture.makeTemplate();
        file = TestSupport::tempDir() + QStringLiteral("/lst/Proba.lst");
        QDir().mkpath(TestSupport::tempDir() + QStringLiteral("/lst"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kTemplate);
    }
    void init()
    {
        db = fixture.fresh();
        db.execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE = 'Vamis SRL', CODFISCAL = 'RO123', BANCA = NULL"));
    }

    // Only P reveals "Proiectare", with or without Shift, and only on "Listare"; it stays shown.
    void keyPRevealsDesign()
    {
        auto d = open();
        QPushButton *design = button(d.get(), "cmdDesign");
        QPushButton *preview = button(d.get(), "cmdVisualizare");
        QCOMPARE(design->text(), QStringLiteral("Proiectare"));
        QCOMPARE(preview->text(), QStringLiteral("Listare"));
        QCOMPARE(button(d.get(), "cmdAnulare")->text(), QStringLiteral("Iesire"));
        QVERIFY(!design->isVisible());
        QCOMPARE(QApplication::focusWidget(), preview);
        const QPoint before = preview->pos();

        QTest::keyClick(button(d.get(), "cmdAnulare"), Qt::Key_P);
        QTest::keyClick(preview, Qt::Key_O);
        QVERIFY(!design->isVisible());
        QTest::keyClick(preview, Qt::Key_P, Qt::ShiftModifier);
        QVERIFY(design->isVisible());
        QTest::keyClick(preview, Qt::Key_P);
        QVERIFY(design->isVisible());
        QCOMPARE(preview->pos(), before);
        QVERIFY(d->isVisible());
    }

    // "Listare" hands the wrapper the rows, the template and the company identity, previews and
    // closes the dialog, releasing its recordsets.
    void previewDrivesTheWrapperAndCloses()
    {
        auto engine = std::make_shared<RecordingReportEngine>();
        auto d = open();
        d->setEngine(engine);
        QTest::mouseClick(button(d.get(), "cmdVisualizare"), Qt::LeftButton);

        QVERIFY(engine->steps().contains(QStringLiteral("printStart 2 %1 512 0").arg(file)));
        QVERIFY(engine->steps().contains(QStringLiteral("previewDisplay %1 %2/lst/").arg(file, TestSupport::tempDir())));
        const QStringList vars = engine->definitions(QStringLiteral("var "));
        for (const QString &v : {QStringLiteral("var DENUMIRE=Vamis SRL text"), QStringLiteral("var KO_CODFISCAL=RO123 text"),
                                 QStringLiteral("var KO_BANCA= text"), QStringLiteral("var NREGCOM= text"),
                                 QStringLiteral("var Titlu=Proba text")})
            QVERIFY2(vars.contains(v), qPrintable(v + QStringLiteral(" in ") + vars.join(QLatin1Char('|'))));
        QVERIFY(engine->definitions(QStringLiteral("field ")).contains(QStringLiteral("field Denumire=Comision text")));
        QVERIFY(!d->isVisible());
        QVERIFY(d->rs_child.isNone());
        QVERIFY(!engine->isOpen);
    }

    // The real engine writes the report to PDF: the company, the dialog's variable and the rows.
    void previewToPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        auto d = open();
        const QString pdf = TestSupport::tempDir() + QStringLiteral("/proba.pdf");
        QCOMPARE(d->ExportPdf(pdf), 0);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QLatin1String("FIRMA Vamis SRL CF RO123 BANCA")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Lista Proba")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Taxa vamala 12,5")) && text.contains(QLatin1String("Comision 3")),
                 qPrintable(text));
    }

    // "Proiectare" opens the designer on the template with the same data, then closes.
    void designOpensTheDesigner()
    {
        auto engine = std::make_shared<RecordingReportEngine>();
        auto d = open();
        d->setEngine(engine);
        QTest::keyClick(button(d.get(), "cmdVisualizare"), Qt::Key_P);
        QTest::mouseClick(button(d.get(), "cmdDesign"), Qt::LeftButton);
        QVERIFY(engine->steps().contains(QStringLiteral("selectFile Raport 2 %1").arg(file)));
        QVERIFY(engine->steps().contains(QStringLiteral("defineLayout Proiectare raport 2 %1").arg(file)));
        QVERIFY(engine->definitions(QStringLiteral("var ")).contains(QStringLiteral("var DENUMIRE=Vamis SRL text")));
        QVERIFY(!d->isVisible());
    }

    void exitClosesWithoutPrinting()
    {
        auto engine = std::make_shared<RecordingReportEngine>();
        auto d = open();
        d->setEngine(engine);
        QTest::mouseClick(button(d.get(), "cmdAnulare"), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QVERIFY(engine->calls.isEmpty());
        QVERIFY(d->rs_child.isNone());
    }

    // A dialog that needs rows refuses both commands without them, in its style, and closes.
    void noRowsRefusesBothCommands()
    {
        for (const bool design : {false, true}) {
            RecordingPresenter messages;
            auto engine = std::make_shared<RecordingReportEngine>();
            auto d = open(vbCritical, false);
            d->setEngine(engine);
            design ? d->DesignReport() : d->PrintReport(LL::PrintPreview);
            QCOMPARE(messages.shown.size(), 1);
            QCOMPARE(messages.lastPrompt(), QStringLiteral("Nu exista inregistrari"));
            QCOMPARE(messages.shown.first().buttons, int(vbCritical));
            QVERIFY(engine->calls.isEmpty());
            QVERIFY(!d->isVisible());
        }
        // Without the requirement an empty list still previews.
        auto engine = std::make_shared<RecordingReportEngine>();
        auto d = open(-1, false);
        d->setEngine(engine);
        d->PrintReport(LL::PrintPreview);
        QVERIFY(engine->steps().contains(QStringLiteral("printEnd 0")));
    }

    // A report window keeps its window after a command; a dialog's own refusal runs no engine
    // and may keep the dialog for a correction.
    void windowsThatStayOpen()
    {
        auto engine = std::make_shared<RecordingReportEngine>();
        auto d = open();
        d->setEngine(engine);
        d->setClosesAfterCommand(false);
        d->PrintReport(LL::PrintPreview);
        QVERIFY(d->isVisible());
        QVERIFY(engine->steps().contains(QStringLiteral("printEnd 0")));

        engine->calls.clear();
        d->setClosesAfterCommand(true);
        d->refuse = true;
        d->DesignReport();
        QVERIFY(d->isVisible());
        d->PrintReport(LL::PrintPreview);
        QVERIFY(!d->isVisible());
        QVERIFY(engine->calls.isEmpty());
    }

    // A wrapper that fails ends the command with one message; the job is closed and so is the dialog.
    void failingPrintIsReported()
    {
        RecordingPresenter messages;
        auto engine = std::make_shared<RecordingReportEngine>();
        auto d = open();
        d->setEngine(engine);
        d->extraColumn = QStringLiteral("NU_EXISTA");
        d->PrintReport(LL::PrintPreview);
        QCOMPARE(messages.lastPrompt(), QStringLiteral("Eroare in modulul DllPrint"));
        QVERIFY(!d->isVisible());
    }
};

QTEST_MAIN(tst_PrintDialog)
#include "tst_printdialog.moc"
