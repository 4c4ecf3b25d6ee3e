/*
 * Drives the program's message boxes for real, offscreen: the custom frmMsgBox behind MsgBoxEx and
 * the QMessageBox behind MsgBox and behind error reports. Each test first arms whenShown with an
 * action, then makes the blocking call; the action runs from a timer inside the box's modal loop,
 * records what it sees and clicks or closes the box, and the test compares the captured values
 * once the call returns. The presenter is installed once for the run, and init points the pictures
 * folder back at the shipped one before every test.
 */
#include "MessagePresenter.h"
#include "MessageText.h"
#include "MsgBoxLayout.h"
#include "TestSupport.h"
#include "WidgetMessagePresenter.h"
#include "frmMsgBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

// The message boxes shown for real, offscreen: a timer acts on the box once it is up.
class tst_MsgBox : public QObject {
    Q_OBJECT

private:
    WidgetMessagePresenter m_presenter;
    // Reset by whenShown and set only when its action runs; checked after the call so a box that
    // never showed fails the test instead of leaving the captured values at their defaults.
    bool m_sawBox = false;

    // Calls action with the first visible top-level window of type T once it is shown; if none
    // shows within five seconds, whatever modal window is up is ended so the test cannot hang.
    template <typename T>
    void whenShown(std::function<void(T *)> action)
    {
        m_sawBox = false;
        auto *timer = new QTimer(this);
        timer->setInterval(10);
        // Fixed when the watch is armed, not when the timer first fires, and copied into the
        // lambda.
        const QDeadlineTimer deadline(5000);
        // The timer is started before the test's blocking call and fires from within the box's
        // modal loop, which is how the action reaches the box at all.
        connect(timer, &QTimer::timeout, this, [this, timer, deadline, action] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget *w : windows) {
                if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
                    // Stopped before the action runs, because the action may spin nested event
                    // loops, waiting for activation or sending keys, in which a running timer
                    // would fire and call the action again.
                    timer->stop();
                    timer->deleteLater();
                    m_sawBox = true;
                    // When the action clicks or closes the box, its modal loop ends and the test's
                    // call returns.
                    action(t);
                    return;
                }
            }
            // No box within five seconds: the watch stops and any modal dialog that is up, a
            // QMessageBox included, is ended with code 0, so the test fails on m_sawBox instead of
            // hanging.
            if (deadline.hasExpired()) {
                timer->stop();
                timer->deleteLater();
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    d->done(0);
            }
        });
        timer->start();
    }

    // Looks only for the custom box, not for QMessageBox; missingPictures calls it from inside a
    // QMessageBox's action to tell that the custom box was never shown.
    static bool anyVisibleMsgBox()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows)
            if (qobject_cast<frmMsgBox *>(w) && w->isVisible())
                return true;
        return false;
    }

    void copyPictures(const QString &folder, const QStringList &names)
    {
        QDir().mkpath(folder);
        for (const QString &name : names)
            QVERIFY(QFile::copy(TestSupport::binDir() + "/BMP/" + name, folder + "/" + name));
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        // The widget presenter is installed for the whole run and removed again in
        // cleanupTestCase.
        Messages::setPresenter(&m_presenter);
    }

    void init()
    {
        // Reset before each test because missingPictures, picturesFoundWhateverTheCase and
        // unreadablePicture point the folder elsewhere.
        WidgetMessagePresenter::setPicturesFolder(TestSupport::binDir() + "/BMP");
    }

    void cleanupTestCase()
    {
        Messages::setPresenter(nullptr);
    }

    // The two button pictures are 16 pixels square and the four box icons 32.
    void shippedPictures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::newRow("OK") << "OK.bmp" << 16;
        QTest::newRow("Iesire") << "Iesire.bmp" << 16;
        QTest::newRow("critical") << "W95MBX01.ico" << 32;
        QTest::newRow("question") << "W95MBX02.ico" << 32;
        QTest::newRow("exclamation") << "W95MBX03.ico" << 32;
        QTest::newRow("information") << "W95MBX04.ico" << 32;
    }

    // Each shipped file must decode, have its stated size and an alpha channel, with the top-left
    // pixel fully transparent.
    void shippedPictures()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        QImageReader reader(TestSupport::binDir() + "/BMP/" + file);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);   // the corners are see-through
    }

    // A Yes/No question box: the action records title, text, icon, captions, pictures and button
    // positions, checks label and icon placement, then clicks the second button, so the call
    // returns vbNo.
    void questionBoxLaidOutAndAnswered()
    {
        int shownWidth = 0, expectedWidth = 0;
        QString title, labelText;
        bool iconShown = false, iconLoaded = false, picturesLoaded = true;
        QList<int> lefts;
        QList<QString> captions;
        whenShown<frmMsgBox>([&](frmMsgBox *dlg) {
            title = dlg->windowTitle();
            labelText = dlg->lblMsg()->text();
            iconShown = dlg->imgMsg()->isVisible();
            iconLoaded = !dlg->imgMsg()->pixmap().isNull();
            // The label's preferred width times 15 enters the width rule: the larger of 600 + 480
            // + that value and 2690, through twipsToPixels. A 150-pixel label gives 2250 + 1080 =
            // 3330, above 2690, so the text sets the width.
            const int label = dlg->lblMsg()->sizeHint().width() * 15;
            expectedWidth = MsgBoxLayoutRules::twipsToPixels(qMax(600 + 480 + label, 2690));
            shownWidth = dlg->width();
            for (int i = 0; i < dlg->nButtons(); ++i) {
                lefts.append(dlg->cmdBtn(i)->x());
                captions.append(dlg->cmdBtn(i)->text());
                picturesLoaded = picturesLoaded && !dlg->cmdBtn(i)->icon().isNull();
            }
            QCOMPARE(dlg->lblMsg()->x(), MsgBoxLayoutRules::twipsToPixels(880));
            QCOMPARE(dlg->imgMsg()->geometry(), QRect(13, 13, 32, 32));
            QCOMPARE(dlg->ProgID(), QVariant(6));
            QVERIFY(dlg->bMessageBoxExt());
            QTest::mouseClick(dlg->cmdBtn(1), Qt::LeftButton);
        });
        const int result = MsgBoxEx(QStringLiteral("Salvati documentul?"), vbYesNo | vbQuestion);
        QVERIFY(m_sawBox);
        QCOMPARE(result, int(vbNo));
        QCOMPARE(title, QStringLiteral("Tolvanix"));
        QCOMPARE(labelText, QStringLiteral("Salvati documentul?"));
        QVERIFY(iconShown);
        QVERIFY(iconLoaded);
        QVERIFY(picturesLoaded);
        QCOMPARE(captions, (QList<QString>{"Da", "Nu"}));
        QCOMPARE(shownWidth, expectedWidth);
        QCOMPARE(lefts.size(), 2);
        QCOMPARE(lefts[1] - lefts[0], MsgBoxLayoutRules::twipsToPixels(1195));
        // centred: the space left of the row equals the space right of it, to a pixel
        QVERIFY(qAbs(lefts[0] - (shownWidth - (lefts[1] + 73))) <= 1);
        QVERIFY(!anyVisibleMsgBox());
    }

    void closeRequests_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("result");   // 0: refused, the box stays until a button is clicked
        // Every style is tried both with Escape and with the window's close request; the sets with
        // a Cancel button, styles 1, 3 and 5, answer 2, and the others refuse.
        for (bool escape : {true, false}) {
            const char *how = escape ? "Escape" : "close box";
            QTest::addRow("OK, %s", how) << 0 << escape << 0;
            QTest::addRow("Yes No, %s", how) << 4 << escape << 0;
            QTest::addRow("Yes No question, %s", how) << 36 << escape << 0;
            QTest::addRow("OK Cancel, %s", how) << 1 << escape << 2;
            QTest::addRow("Yes No Cancel, %s", how) << 3 << escape << 2;
            QTest::addRow("Retry Cancel, %s", how) << 5 << escape << 2;
        }
    }

    void closeRequests()
    {
        QFETCH(int, style);
        QFETCH(bool, escape);
        QFETCH(int, result);
        bool stayed = false;
        int firstCode = 0;
        whenShown<frmMsgBox>([&](frmMsgBox *dlg) {
            // Read before the close attempt, so the code is known even if the box goes away.
            firstCode = dlg->buttonCode(0);
            if (escape)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg, Qt::Key_Escape);
            else
                dlg->close();
            // A refused request leaves the box visible; clicking button 0 then ends it, so the
            // call must return that button's code.
            stayed = dlg->isVisible();
            if (stayed)
                dlg->cmdBtn(0)->click();
        });
        const int got = MsgBoxEx(QStringLiteral("Continuati?"), style);
        QVERIFY(m_sawBox);
        if (result == 0) {
            QVERIFY(stayed);
            QCOMPARE(got, firstCode);
        } else {
            QVERIFY(!stayed);
            QCOMPARE(got, result);
        }
    }

    void defaultButtonHasFocus_data()
    {
        // Each row gives the index of the button expected to hold the focus and the code Return on
        // it yields: 6 Yes, 7 No, 2 Cancel, 4 Retry.
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("enterResult");
        QTest::newRow("Yes No") << 4 << 0 << 6;
        // The styles with 0x100 and 0x200 are the rows named second and third; asking for the
        // third of a two-button set leaves the focus on the first.
        QTest::newRow("Yes No, second") << (4 | 0x100) << 1 << 7;
        QTest::newRow("Yes No, third missing") << (4 | 0x200) << 0 << 6;
        QTest::newRow("Yes No Cancel, third") << (3 | 0x200) << 2 << 2;
        QTest::newRow("Abort Retry Ignore, second") << (2 | 0x100) << 1 << 4;
    }

    void defaultButtonHasFocus()
    {
        QFETCH(int, style);
        QFETCH(int, focus);
        QFETCH(int, enterResult);
        int focused = -1;
        int next = -1;
        whenShown<frmMsgBox>([&](frmMsgBox *dlg) {
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            for (int i = 0; i < dlg->nButtons(); ++i)
                if (QApplication::focusWidget() == dlg->cmdBtn(i))
                    focused = i;
            // No button focused: clicking button 0 still ends the box, and the test then fails on
            // focused.
            if (focused < 0)
                return dlg->cmdBtn(0)->click();
            // Tab must move to the next button, wrapping after the last: with Yes No Cancel
            // focused on the third, next is (2 + 1) % 3 = 0; Backtab then returns to the default
            // for Return.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            for (int i = 0; i < dlg->nButtons(); ++i)
                if (QApplication::focusWidget() == dlg->cmdBtn(i))
                    next = i;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        const int got = MsgBoxEx(QStringLiteral("Alegeti"), style);
        QVERIFY(m_sawBox);
        QCOMPARE(focused, focus);
        QCOMPARE(next, (focus + 1) % int(MsgBoxLayoutRules::buttonCodes(style).size()));
        QCOMPARE(got, enterResult);
    }

    void longCaptionWidensEveryButton()
    {
        QList<int> widths, lefts;
        int dialogWidth = 0;
        QString third;
        // The action reads the buttons' sizes and places, then clicks the third, whose caption
        // came from the seventh argument.
        whenShown<frmMsgBox>([&](frmMsgBox *dlg) {
            dialogWidth = dlg->width();
            for (int i = 0; i < dlg->nButtons(); ++i) {
                widths.append(dlg->cmdBtn(i)->width());
                lefts.append(dlg->cmdBtn(i)->x());
            }
            third = dlg->cmdBtn(2)->text();
            dlg->cmdBtn(2)->click();
        });
        const QString caption = QStringLiteral("Renuntati la toate modificarile");
        // The fifth, sixth and seventh arguments are the captions of buttons 0, 1 and 2; only the
        // third is given, and clicking it still returns vbCancel.
        const int got = MsgBoxEx(QStringLiteral("Documentul a fost modificat."), vbYesNoCancel, QString(), 0,
                                 QString(), QString(), caption);
        QCOMPARE(got, int(vbCancel));
        QCOMPARE(third, caption);
        QCOMPARE(widths.size(), 3);
        // The long caption widens button 0 past 73 pixels too, and all three share that width.
        QVERIFY(widths[0] > 73);
        QCOMPARE(widths[1], widths[0]);
        QCOMPARE(widths[2], widths[0]);
        const int rowRight = lefts[2] + widths[2];
        QVERIFY(qAbs(lefts[0] - (dialogWidth - rowRight)) <= 1);
        // The row takes the box's width with a left margin of twipsToPixels(200), and centring
        // leaves the same margin on the right.
        QCOMPARE(lefts[0], MsgBoxLayoutRules::twipsToPixels(200));   // the row sets the width
    }

    // A message too wide or too tall for the screen is read whole in a box that fits it: its
    // lines break between words, a path wider than the line breaks inside it, and what is still
    // taller than the screen scrolls; a short one keeps its own lines, the box as wide as its text.
    void longMessageFitsTheScreen_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<bool>("scrolls");
        // A long paragraph with a path in it, far wider than any screen on one line.
        const QString advice = QStringLiteral(
            "Societatea Firma Cinci (fisierul /srv/date/Zelmar05.mdb) nu poate fi scrisa acum: programul utilizatorului ion "
            "s-a oprit in mijlocul unei salvari si a lasat jurnalul ei. Nu s-a salvat nimic. Ce este de facut: utilizatorul ion "
            "porneste din nou programul, care incheie salvarea; sau administratorul face din dosarul bazelor de date un dosar "
            "al unui grup, cu setgid: chmod 2770 /srv/date.");
        // One word of 20 repeats with no space, so it can only be broken inside itself.
        const QString path = QStringLiteral("/srv/date/") + QStringLiteral("arhiva_contabilitate_").repeated(20) + QStringLiteral("Zelmar05.mdb");
        QStringList lines;
        // 120 short lines joined by CR LF, taller than the screen but each narrow, so they scroll
        // without wrapping.
        for (int i = 1; i <= 120; ++i)
            lines << QStringLiteral("Fereastra deschisa numarul %1").arg(i);
        QTest::newRow("a short message") << QStringLiteral("Salvati documentul?") << int(vbYesNo | vbQuestion) << false << false;
        QTest::newRow("a long sentence and what to do") << advice << int(vbCritical) << true << false;
        QTest::newRow("a path longer than the screen") << QStringLiteral("Fisierul: ") + path + QStringLiteral(" nu exista!")
                                                       << int(vbExclamation) << true << false;
        QTest::newRow("more lines than the screen holds") << lines.join(QStringLiteral("\r\n")) << int(vbOKOnly) << false << true;
    }

    void longMessageFitsTheScreen()
    {
        QFETCH(QString, prompt);
        QFETCH(int, style);
        QFETCH(bool, wraps);
        QFETCH(bool, scrolls);
        QRect box, screen, label;
        QSize laidOut, natural;
        bool scrolled = false;
        QString shown;
        whenShown<frmMsgBox>([&](frmMsgBox *dlg) {
            box = dlg->frameGeometry();
            screen = dlg->screen()->availableGeometry();
            auto *text = static_cast<MessageText *>(dlg->lblMsg());
            shown = text->text();
            label = text->geometry();
            // sizeForWidth at the label's width is the space the laid-out text needs; the test
            // treats sizeForWidth(0) as the unbroken size and compares it to the label to tell
            // whether it wrapped.
            laidOut = text->sizeForWidth(text->width());
            natural = text->sizeForWidth(0);
            // A label no longer parented directly to the box is taken as moved into a scrolling
            // view.
            scrolled = text->parentWidget() != dlg;
            dlg->cmdBtn(0)->click();
        });
        MsgBoxEx(prompt, style);
        QVERIFY(m_sawBox);
        QCOMPARE(shown, prompt);
        QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("box %1,%2 %3x%4 on a screen of %5x%6")
                                                      .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                                                      .arg(screen.width()).arg(screen.height())));
        // Every line of it fits the place it was given, whole.
        QVERIFY(laidOut.width() <= label.width());
        QVERIFY(laidOut.height() <= label.height());
        QCOMPARE(natural.width() > label.width(), wraps);
        QCOMPARE(scrolled, scrolls);
        // A message that neither wraps nor scrolls gets a label of exactly its unbroken size.
        if (!wraps && !scrolls)
            QCOMPARE(label.size(), natural);
    }

    void markupShownLiterally()
    {
        // Markup and an ampersand, which must show as typed and not as bold text.
        const QString prompt = QStringLiteral("<b>x</b> & y");
        QString label;
        Qt::TextFormat format = Qt::AutoText;
        int labelWidth = 0, literalWidth = 0;
        whenShown<frmMsgBox>([&](frmMsgBox *dlg) {
            label = dlg->lblMsg()->text();
            format = dlg->lblMsg()->textFormat();
            labelWidth = dlg->lblMsg()->width();
            // The label must be at least as wide as the literal characters, tags included, so
            // nothing was rendered away.
            literalWidth = dlg->lblMsg()->fontMetrics().horizontalAdvance(prompt);
            dlg->cmdBtn(0)->click();
        });
        QCOMPARE(MsgBoxEx(prompt, vbOKOnly, QStringLiteral("Test")), int(vbOK));
        QCOMPARE(label, prompt);
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(labelWidth >= literalWidth);

        QString plainText;
        Qt::TextFormat plainFormat = Qt::AutoText;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            plainText = box->text();
            plainFormat = box->textFormat();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(MsgBox(prompt), int(vbOK));
        QCOMPARE(plainText, prompt);
        QCOMPARE(plainFormat, Qt::PlainText);

        QString buttonText;
        whenShown<frmMsgBox>([&](frmMsgBox *dlg) {
            buttonText = dlg->cmdBtn(0)->text();
            dlg->cmdBtn(0)->click();
        });
        // The fifth argument sets button 0's caption; its single & comes back doubled.
        MsgBoxEx(QStringLiteral("x"), vbOKOnly, QString(), 0, QStringLiteral("A & B"));
        QCOMPARE(buttonText, QStringLiteral("A && B"));   // shown as "A & B", no shortcut
    }

    void plainBox_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("click");
        QTest::addColumn<int>("result");
        // Rows give the style, the expected QMessageBox icon and title, the standard button to
        // click or -1 for Escape, and the returned code: Escape on OK Cancel gives Cancel's 2.
        QTest::newRow("critical OK") << (vbOKOnly | vbCritical) << int(QMessageBox::Critical) << "Eroare"
                                     << int(QMessageBox::Ok) << 1;
        QTest::newRow("question Yes No") << (vbYesNo | vbQuestion) << int(QMessageBox::Question) << ""
                                         << int(QMessageBox::No) << 7;
        QTest::newRow("exclamation Retry Cancel") << (vbRetryCancel | vbExclamation) << int(QMessageBox::Warning)
                                                  << "" << int(QMessageBox::Retry) << 4;
        QTest::newRow("information OK Cancel") << (vbOKCancel | vbInformation) << int(QMessageBox::Information)
                                               << "" << -1 << 2;
    }

    void plainBox()
    {
        QFETCH(int, style);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(int, click);
        QFETCH(int, result);
        int shownIcon = -1;
        QString shownTitle;
        QStringList captions;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            shownIcon = box->icon();
            shownTitle = box->windowTitle();
            // The box's standard buttons are looked up by the codes in the style's set, so the
            // captions come in the set's order.
            const QMap<int, QMessageBox::StandardButton> standard{
                {1, QMessageBox::Ok}, {2, QMessageBox::Cancel}, {4, QMessageBox::Retry},
                {6, QMessageBox::Yes}, {7, QMessageBox::No}};
            for (int code : MsgBoxLayoutRules::buttonCodes(style))
                captions.append(box->button(standard.value(code))->text());
            if (click < 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(click))->click();
        });
        QCOMPARE(MsgBox(QStringLiteral("Mesaj"), style, title), result);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(shownTitle, title.isEmpty() ? QStringLiteral("Tolvanix") : title);
        QStringList expected;
        for (int code : MsgBoxLayoutRules::buttonCodes(style))
            expected.append(MsgBoxLayoutRules::defaultCaption(code));
        QCOMPARE(captions, expected);   // Romanian captions, in the order of the set
    }

    void missingPictures_data()
    {
        // present lists the files copied into the row's folder, and with none the folder is never
        // created; line is the number expected at the end of the error text.
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("line");
        QTest::newRow("no folder, OK") << QStringList() << 0 << 60;
        QTest::newRow("no folder, Yes No question") << QStringList() << 36 << 60;
        QTest::newRow("no icon 02") << QStringList{"OK.bmp", "Iesire.bmp"} << 36 << 850;
        QTest::newRow("no icon 03") << QStringList{"OK.bmp", "Iesire.bmp"} << 48 << 790;
        QTest::newRow("no Iesire for No") << QStringList{"OK.bmp"} << 4 << 1000;
        QTest::newRow("no Iesire for Abort") << QStringList{"OK.bmp"} << 2 << 270;
        QTest::newRow("no Iesire for Cancel") << QStringList{"OK.bmp"} << 1 << 1020;
    }

    void missingPictures()
    {
        QFETCH(QStringList, present);
        QFETCH(int, style);
        QFETCH(int, line);
        // Counts runs so each data row gets a fresh folder and no row sees pictures copied for an
        // earlier one.
        static int run = 0;
        const QString folder = TestSupport::tempDir() + QStringLiteral("/pictures%1").arg(++run);
        if (!present.isEmpty())
            copyPictures(folder, present);
        WidgetMessagePresenter::setPicturesFolder(folder);

        QString text, title;
        int buttonCount = 0;
        bool boxUp = true;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            title = box->windowTitle();
            buttonCount = int(box->buttons().size());
            boxUp = anyVisibleMsgBox();
            box->button(QMessageBox::Ok)->click();
        });
        // The custom box cannot be built, so a QMessageBox reports error 53 with one OK button,
        // and MsgBoxEx returns 0 once it is clicked.
        const int got = MsgBoxEx(QStringLiteral("Continuati?"), style);
        QVERIFY(m_sawBox);
        QCOMPARE(got, 0);
        QVERIFY(!boxUp);   // the partly built box is never shown
        QVERIFY2(text.startsWith(QStringLiteral("Eroare 53 - ")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(" in procedura MsgBoxEx din Module Module1 Linia: %1").arg(line)),
                 qPrintable(text));
        QCOMPARE(title, QStringLiteral("Tolvanix"));
        QCOMPARE(buttonCount, 1);
    }

    void picturesFoundWhateverTheCase()
    {
        // Pictures stored under names that differ from the shipped ones only in letter case, and
        // the icon must still load.
        const QString folder = TestSupport::tempDir() + QStringLiteral("/othercase");
        QDir().mkpath(folder);
        QVERIFY(QFile::copy(TestSupport::binDir() + "/BMP/OK.bmp", folder + "/ok.BMP"));
        QVERIFY(QFile::copy(TestSupport::binDir() + "/BMP/W95MBX04.ico", folder + "/w95mbx04.ICO"));
        WidgetMessagePresenter::setPicturesFolder(folder);
        bool iconLoaded = false;
        whenShown<frmMsgBox>([&](frmMsgBox *dlg) {
            iconLoaded = !dlg->imgMsg()->pixmap().isNull();
            dlg->cmdBtn(0)->click();
        });
        QCOMPARE(MsgBoxEx(QStringLiteral("Gata"), vbInformation), int(vbOK));
        QVERIFY(m_sawBox);
        QVERIFY(iconLoaded);
    }

    void unreadablePicture()
    {
        const QString folder = TestSupport::tempDir() + QStringLiteral("/broken");
        QDir().mkpath(folder);
        QFile f(folder + "/OK.bmp");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        WidgetMessagePresenter::setPicturesFolder(folder);
        QString text;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(MsgBoxEx(QStringLiteral("x")), 0);
        QVERIFY2(text.startsWith(QStringLiteral("Eroare 481 - ")) && text.endsWith(QStringLiteral("Linia: 60")),
                 qPrintable(text));
    }

    // Exercises frmMsgBox's button array directly, with no box shown.
    void nButtonsCopiesButtonZero()
    {
        frmMsgBox dlg;
        dlg.setButtonCaption(0, QStringLiteral("Da"));
        dlg.setButtonCode(0, 6);
        dlg.cmdBtn(0)->setGeometry(10, 20, 90, 25);
        // Growing to three copies button 0's caption, code and geometry into the new buttons,
        // leaves them hidden and links them into the focus chain after the existing ones.
        dlg.setNButtons(3);
        QCOMPARE(dlg.nButtons(), 3);
        QCOMPARE(dlg.cmdBtn(2)->text(), QStringLiteral("Da"));
        QCOMPARE(dlg.buttonCode(2), 6);
        QCOMPARE(dlg.cmdBtn(2)->geometry(), QRect(10, 20, 90, 25));
        QVERIFY(dlg.cmdBtn(2)->isHidden());
        QCOMPARE(dlg.cmdBtn(1)->nextInFocusChain(), dlg.cmdBtn(2));
        // Zero is raised to one: the extra buttons go, and BtnPressed stays invalid as nothing was
        // pressed.
        dlg.setNButtons(0);
        QCOMPARE(dlg.nButtons(), 1);
        QVERIFY(!dlg.cmdBtn(1));
        QVERIFY(!dlg.BtnPressed().isValid());
    }
};

QTEST_MAIN(tst_MsgBox)
#include "tst_msgbox.moc"
