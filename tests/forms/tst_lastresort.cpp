#include "RecordingPresenter.h"
#include "SafeApplication.h"
#include "TestSupport.h"
#include "TvError.h"

#include <QLineEdit>
#include <QKeyEvent>
#include <QtTest>

namespace {

// A box whose handler of the grid's "commit" event fails, as a window's handler without its own
// catch would.
class FailingBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    static constexpr QEvent::Type Commit = QEvent::User;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == Commit)
            throw TvError(6, QStringLiteral("Overflow"));
        return QLineEdit::event(event);
    }
};

void commit(QWidget *w)
{
    QEvent e(FailingBox::Commit);
    QCoreApplication::sendEvent(w, &e);
}

}

// An error that escapes an event handler is reported with the common error text and the program
// goes on: the other windows keep their typed text and still take keys.
class tst_lastresort : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    void escapedErrorsAreReportedAndTheProgramGoesOn()
    {
        RecordingPresenter presenter;
        QWidget form;
        form.setObjectName(QStringLiteral("frmTarife"));
        auto *box = new FailingBox(&form);
        box->setObjectName(QStringLiteral("grdArticoleFixe"));
        QWidget other;
        auto *unsaved = new QLineEdit(&other);
        form.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(unsaved, QStringLiteral("lucru nesalvat"));

        QTest::keyClicks(box, QStringLiteral("1000000000000000"));
        commit(box);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.lastPrompt(),
                 QStringLiteral("Eroare 6 - Overflow in procedura grdArticoleFixe_User din Form frmTarife Linia: 0"));
        // A second error is reported as the first was; the box and the other window go on.
        commit(box);
        QCOMPARE(presenter.shown.size(), 2);
        QTest::keyClicks(box, QStringLiteral("5"));
        QCOMPARE(box->text(), QStringLiteral("10000000000000005"));
        QCOMPARE(unsaved->text(), QStringLiteral("lucru nesalvat"));
    }
};

int main(int argc, char *argv[])
{
    SafeApplication app(argc, argv);
    tst_lastresort test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lastresort.moc"
