/*
 * Drives the discount tiers window through a real main window. Each test starts from a fresh
 * company database with two families and three articles, opens the window from its hidden menu
 * action, and works it with mouse clicks and key presses. The helpers search the widget of the
 * active MDI subwindow, so open() must run before any of them. rows() flattens the tier list into
 * "min max discount" strings for the checks. A RecordingPresenter made in each test records every
 * message box and supplies queued answers, and cleanup() destroys the main window before the
 * connections close.
 */
#include "CompanyFixture.h"
#include "MainWindowServices.h"
#include "RecordingPresenter.h"
#include "cBLLDiscounturi.h"
#include "Session.h"
#include "ShellWindows.h"
#include "WindowRegistry.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// The discount tiers window, opened as the main window opens it: the chain of tiers of a family
// and of an article, and the copy of a family's tiers onto its articles.
class tst_frmArticoleDiscount : public QObject {
    Q_OBJECT

private:
    // Builds the template database once in initTestCase; init takes a fresh connection from it for
    // each test.
    CompanyFixture fixture;
    Connection db;
    WindowRegistry registry;
    // Owns the main window; cleanup resets it so the window and its subwindows go before the
    // connection is closed.
    std::unique_ptr<frmMain> main;
    // Set by open() to the opened subwindow's widget and cleared in cleanup, so every child lookup
    // is only valid after open().
    QWidget *form = nullptr;

    template <typename T>
    T *child(const QString &name) const
    {
        return TestSupport::child<T>(form, name);
    }
    // Uses the standard services, but the expired-requests query returns an empty Recordset, no
    // tray is reported and windows come from the registry filled in initTestCase, so startup shows
    // nothing extra. It waits for activation because the action opens its window in the active MDI
    // area.
    void open()
    {
        MainWindowServices s = MainWindowServices::standard();
        s.cereriExpirate = [] { return Recordset(); };
        s.trayAvailable = [] { return false; };
        s.windows = &registry;
        main = std::make_unique<frmMain>(s);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QAction *entry = main->findChild<QAction *>(QStringLiteral("mnuDiscounturiArt"));
        QVERIFY(entry);
        QVERIFY(!entry->isVisible());   // users cannot reach it
        entry->trigger();
        // The new window becomes the active subwindow, and its widget is the form every helper
        // searches.
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        QVERIFY(sub);
        form = sub->widget();
        QCOMPARE(form->objectName(), QStringLiteral("frmArticoleDiscount"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Discount pe articol"));
    }
    // Returns the first item at any depth whose text starts with the given text, for example
    // "Servicii (1)" for family 1, or null when there is none.
    QTreeWidgetItem *node(const QString &text) const
    {
        const QList<QTreeWidgetItem *> found =
            child<QTreeWidget>(QStringLiteral("treeArticole"))->findItems(text, Qt::MatchStartsWith | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Scrolls the item into view first, because visualItemRect gives an empty rectangle for an
    // item outside the viewport.
    void clickNode(const QString &text)
    {
        QTreeWidgetItem *n = node(text);
        QVERIFY(n);
        auto *tree = child<QTreeWidget>(QStringLiteral("treeArticole"));
        tree->scrollToItem(n);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n).center());
    }
    void click(const char *button) { QTest::mouseClick(child<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton); }
    // Focuses the editor, selects all of it and deletes the selection before typing, so the field
    // holds only the new text.
    void type(const char *name, const QString &text)
    {
        auto *e = child<QLineEdit>(QString::fromLatin1(name));
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // Joins columns 0 to 2 of each top-level row with spaces, for example "1 10 5%". An added row
    // that is not saved yet reads "10 NOU NOU".
    QStringList rows() const
    {
        QStringList out;
        auto *list = child<QTreeWidget>(QStringLiteral("lvwDiscounts"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *r = list->topLevelItem(i);
            out << r->text(0) + QLatin1Char(' ') + r->text(1) + QLatin1Char(' ') + r->text(2);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        // Keeps the application alive when cleanup destroys the main window between tests.
        QApplication::setQuitOnLastWindowClosed(false);
        fixture.makeTemplate();
        ShellWindows::registerAll(registry);
    }
    void init()
    {
        Session::reset();
        db = fixture.fresh();
        // Articles A and B belong to family 1. Article Z names family 9, which has no row, so it
        // gets no node in the tree.
        db.execute("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (1, 'Servicii'), (2, 'Taxe')");
        db.execute("INSERT INTO G_ARTMAG (CODART, DENART, FAMART) VALUES ('A', 'Alfa', 1), ('B', 'Beta', 1),"
                   " ('Z', 'Fara familie', 9)");
    }
    void cleanup()
    {
        // The window goes first, while the connection it may use is still open.
        main.reset();
        form = nullptr;
        db = Connection();
        Connection::closeAll();
    }

    void treeAndFamilyChain()
    {
        RecordingPresenter p;
        open();
        QVERIFY(node(QStringLiteral("Alfa (A)")));
        QVERIFY(!node(QStringLiteral("Fara familie")));   // no family node for it: left out
        QVERIFY(!child<QGroupBox>(QStringLiteral("frmDiscounturi"))->isVisible());
        clickNode(QStringLiteral("Servicii (1)"));
        QVERIFY(child<QGroupBox>(QStringLiteral("frmDiscounturi"))->isVisible());
        QVERIFY(child<QPushButton>(QStringLiteral("cmdAplica"))->isVisible());
        QVERIFY(child<QLineEdit>(QStringLiteral("txtCantMin"))->isEnabled());

        // Adding before any tier exists is refused with a prompt and adds no row.
        click("cmdAdaugare");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Trebuie sa completati toate valorile"));
        QCOMPARE(rows(), QStringList());
        type("txtCantMin", QStringLiteral("1"));
        type("txtCantMax", QStringLiteral("10"));
        type("txtDiscount", QStringLiteral("5"));
        click("cmdSalvare");
        QCOMPARE(rows(), QStringList{QStringLiteral("1 10 5%")});
        // After the saved tier 1–10, a new tier starts at 10 + 1 = 11 with its minimum locked,
        // while its row shows the previous maximum and "NOU" placeholders.
        click("cmdAdaugare");
        QCOMPARE(rows(), (QStringList{QStringLiteral("1 10 5%"), QStringLiteral("10 NOU NOU")}));
        QCOMPARE(child<QLineEdit>(QStringLiteral("txtCantMin"))->text(), QStringLiteral("11"));
        QVERIFY(!child<QLineEdit>(QStringLiteral("txtCantMin"))->isEnabled());
        type("txtCantMax", QStringLiteral("20"));
        // A decimal comma is accepted and stored as 12.5, as the query below checks.
        type("txtDiscount", QStringLiteral("12,5"));
        click("cmdSalvare");
        QCOMPARE(rows(), (QStringList{QStringLiteral("1 10 5%"), QStringLiteral("11 20 12,5%")}));
        QCOMPARE(db.scalar("SELECT Discount FROM \"Familii Articole - Discounturi\" WHERE CantMin=11").toDouble(), 12.5);

        // A leaving check refuses a discount above 100.
        type("txtDiscount", QStringLiteral("101"));
        // Moving the focus away from txtDiscount runs its leaving check.
        child<QLineEdit>(QStringLiteral("txtCantMax"))->setFocus();
        QCOMPARE(p.lastPrompt(), QStringLiteral("Valoarea maxima acceptata este: 100"));
        // Puts a valid value back so the saves below are not refused.
        type("txtDiscount", QStringLiteral("12,5"));

        // Only the last tier can go, and a tier not last keeps its maximum.
        auto *list = child<QTreeWidget>(QStringLiteral("lvwDiscounts"));
        // Selecting the first row loads its values into the edit fields.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
        QCOMPARE(child<QLineEdit>(QStringLiteral("txtDiscount"))->text(), QStringLiteral("5"));
        click("cmdSterge");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Trebuie sa selecati ultimul din lista!"));
        type("txtCantMax", QStringLiteral("12"));
        click("cmdSalvare");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Nu puteti modifica cantitatea maxima!"));
        type("txtCantMax", QStringLiteral("10"));
        type("txtDiscount", QStringLiteral("6"));
        click("cmdSalvare");
        QCOMPARE(rows().first(), QStringLiteral("1 10 6%"));

        // The family's tiers go to its articles.
        db.execute("INSERT INTO \"Articole - Discounturi\" (CODArticol, CantMin, CantMax, Discount) VALUES ('A', 1, 99, 1)");
        // Answers the confirmation that cmdAplica asks.
        p.answers << vbYes;
        click("cmdAplica");
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM \"Articole - Discounturi\" WHERE CODArticol IN ('A','B')").toInt(), 4);
        clickNode(QStringLiteral("Alfa (A)"));
        QVERIFY(!child<QPushButton>(QStringLiteral("cmdAplica"))->isVisible());
        QCOMPARE(rows(), (QStringList{QStringLiteral("1 10 6%"), QStringLiteral("11 20 12,5%")}));
        // Removes the last tier, 11–20, which reopens the minimum field and leaves article A with
        // one stored tier.
        click("cmdSterge");
        QCOMPARE(rows(), QStringList{QStringLiteral("1 10 6%")});
        QVERIFY(child<QLineEdit>(QStringLiteral("txtCantMin"))->isEnabled());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM \"Articole - Discounturi\" WHERE CODArticol='A'").toInt(), 1);

        // The entry opens a new window at each use.
        main->findChild<QAction *>(QStringLiteral("mnuDiscounturiArt"))->trigger();
        // One subwindow from open() plus the one just opened.
        QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
    }

    // A tier changed at another workstation since the window showed the chain: the save is refused
    // and writes nothing, the window shows the chain as stored, and saved from there it goes.
    void staleWindowRefusesAndShowsWhatIsStored()
    {
        // A stored tier before the window opens, so the window reads 1–10 at 5%.
        db.execute("INSERT INTO \"Familii Articole - Discounturi\" (CODFamilie, CantMin, CantMax, Discount) VALUES (1, 1, 10, 5)");
        RecordingPresenter p;
        open();
        clickNode(QStringLiteral("Servicii (1)"));
        QCOMPARE(rows(), QStringList{QStringLiteral("1 10 5%")});
        type("txtDiscount", QStringLiteral("6"));

        // A separate business object stands for the other workstation and rewrites the same tier
        // to 7% behind the window.
        cBLLDiscounturi b(cBLLDiscounturi::Tip::Familie, QStringLiteral("1"));
        const qint32 id = b.Trepte().first().ID_Discount;
        QVERIFY(b.Salveaza(id, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("7"), nullptr).ok);

        click("cmdSalvare");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Discounturile familiei 1 au fost modificate sau sterse la alta statie de lucru ! "
                                                "Modificarile nu au fost salvate."));
        QCOMPARE(db.scalar("SELECT Discount FROM \"Familii Articole - Discounturi\"").toDouble(), 7.0);
        QCOMPARE(rows(), QStringList{QStringLiteral("1 10 7%")});
        QCOMPARE(child<QLineEdit>(QStringLiteral("txtDiscount"))->text(), QStringLiteral("7"));
        // Counts the boxes so far, so the check below shows that the second save raises none.
        const int shown = int(p.shown.size());
        type("txtDiscount", QStringLiteral("6"));
        click("cmdSalvare");
        QCOMPARE(int(p.shown.size()), shown);
        QCOMPARE(db.scalar("SELECT Discount FROM \"Familii Articole - Discounturi\"").toDouble(), 6.0);
    }
};

QTEST_MAIN(tst_frmArticoleDiscount)
#include "tst_frmArticoleDiscount.moc"
