/*
 * Tests for computeMsgBoxLayout. The input() helper fixes a 90-by-420-twip frame and a
 * 5-twips-a-letter measure, and each test checks the returned geometry, buttons, captions,
 * pictures, focus, tab order, picture-load lines and restarts. Each data-driven slot has a _data
 * table that its checking slot reads with QFETCH. The expected numbers come from 200-twip margins,
 * 1095-by-375 buttons 100 twips apart, a 480-twip icon, and halves rounded to even.
 */
#include "MsgBoxLayout.h"

#include <QtTest>

// The message box's layout worked out in twips, without fonts: captions measure 5 twips a letter.
class tst_MsgBoxLayout : public QObject {
    Q_OBJECT

private:
    // The default labelHeight of 195 is one line of prompt. An empty captions list leaves every
    // button with its default caption.
    static MsgBoxLayoutInput input(int style, int labelWidth, int labelHeight = 195,
                                   const QStringList &captions = {})
    {
        MsgBoxLayoutInput in;
        in.buttons = style;
        in.captions = captions;
        in.labelWidth = labelWidth;
        in.labelHeight = labelHeight;
        in.frameWidth = 90;
        in.frameHeight = 420;
        // Counting 5 twips for each character lets caption(n) build a string that measures exactly
        // n twips.
        in.textWidth = [](const QString &s) { return int(s.size()) * 5; };
        return in;
    }

    static QString caption(int twips)
    {
        // Integer division drops any remainder, so only multiples of 5 come back exact. Every
        // value passed here is one: caption(895) gives 179 characters, which measure 895.
        return QString(twips / 5, QLatin1Char('x'));
    }

    static QList<int> codes(const MsgBoxLayout &l)
    {
        QList<int> out;
        for (const MsgBoxButton &b : l.buttons)
            out.append(b.code);
        return out;
    }

private slots:
    void okOnlyBox()
    {
        const MsgBoxLayout l = computeMsgBoxLayout(input(0, 600));
        QVERIFY(!l.iconShown);
        QVERIFY(l.iconFile.isEmpty());
        QCOMPARE(l.labelLeft, 200);
        QCOMPARE(l.labelTop, 200);
        QCOMPARE(l.innerWidth, 1495);          // one button and two margins beat a narrow prompt
        // The 975 is the 200 top margin, the 200 gap under the label, the 375-twip button and the
        // 200 bottom margin: 200 + 195 + 200 + 375 + 200 = 1170.
        QCOMPARE(l.innerHeight, 195 + 975);
        QCOMPARE(l.width, 1495 + 90);
        QCOMPARE(l.height, 1170 + 420);
        QCOMPARE(l.buttons.size(), 1);
        const MsgBoxButton b = l.buttons.first();
        QCOMPARE(b.code, 1);
        QCOMPARE(b.caption, QStringLiteral("OK"));
        QCOMPARE(b.picture, QStringLiteral("OK.bmp"));
        QCOMPARE(b.left, 200);
        // The button sits 200 above the bottom edge: 1170 - 200 - 375 = 595, which is exactly 200
        // below the label's bottom at 395.
        QCOMPARE(b.top, 1170 - 200 - 375);
        QCOMPARE(b.width, 1095);
        QCOMPARE(b.height, 375);
        QCOMPARE(l.cancelIndex, -1);
        QCOMPARE(l.focusIndex, 0);
        QCOMPARE(l.restarts, 0);
        QCOMPARE(l.pictureLoads.size(), 1);
        QCOMPARE(l.pictureLoads.first().line, 60);

        const MsgBoxLayout wide = computeMsgBoxLayout(input(0, 3000));
        // The prompt plus two margins, 3000 + 400, now beats the 1495 needed by the button.
        QCOMPARE(wide.innerWidth, 3400);       // a long prompt line widens the window
        QCOMPARE(wide.buttons.first().left, 1152);   // 1152.5 to the even number
    }

    void yesNoQuestionBox()
    {
        // Style 36 combines 4, Yes No, with 32, the question icon, as the picture-load table below
        // separates them.
        const MsgBoxLayout l = computeMsgBoxLayout(input(36, 1200));
        QVERIFY(l.iconShown);
        QCOMPARE(l.iconFile, QStringLiteral("W95MBX02.ico"));
        QCOMPARE(l.iconLeft, 200);
        QCOMPARE(l.iconTop, 200);
        // The label starts after the icon: 200 margin + 480 icon + 200 gap.
        QCOMPARE(l.labelLeft, 880);
        QCOMPARE(l.innerWidth, 2 * 1095 + 100 + 400);   // 3 * 200 + 480 + 1200 = 2280 is narrower
        // The 480-twip icon is taller than the 195-twip label, so it sets the upper part of the
        // height.
        QCOMPARE(l.innerHeight, 480 + 975);             // the icon is taller than one line
        QCOMPARE(codes(l), (QList<int>{6, 7}));
        QCOMPARE(l.buttons[0].caption, QStringLiteral("Da"));
        QCOMPARE(l.buttons[1].caption, QStringLiteral("Nu"));
        QCOMPARE(l.buttons[0].picture, QStringLiteral("OK.bmp"));
        QCOMPARE(l.buttons[1].picture, QStringLiteral("Iesire.bmp"));
        QCOMPARE(l.buttons[0].left, 200);
        QCOMPARE(l.buttons[1].left, 200 + 1095 + 100);
        QCOMPARE(l.cancelIndex, -1);

        const MsgBoxLayout wide = computeMsgBoxLayout(input(36, 2000));
        // With a 2000-twip label, 3080 beats the 2690 needed by the button row.
        QCOMPARE(wide.innerWidth, 600 + 480 + 2000);
        // The 2290-twip row of two buttons is centred: (3080 - 2290) / 2 = 395.
        QCOMPARE(wide.buttons[0].left, (3080 - 2290) / 2);

        // Three lines: the label, not the icon, sets the height.
        const MsgBoxLayout tall = computeMsgBoxLayout(input(36, 1200, 585));
        QCOMPARE(tall.innerHeight, 585 + 975);
        QCOMPARE(tall.buttons[0].top, 585 + 975 - 200 - 375);
    }

    // The low bits pick the button set, and 6 and 7 repeat sets 2 and 3. Bit 0x4000 appends Ajutor
    // with code -1. The cancel column is the index of the Anulare button, or -1 when the set has
    // none.
    void buttonSets_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<int>("cancel");
        const QString ok = QStringLiteral("OK.bmp"), exit = QStringLiteral("Iesire.bmp");
        QTest::newRow("OK") << 0 << QList<int>{1} << QStringList{"OK"} << QStringList{ok} << -1;
        QTest::newRow("OK Cancel") << 1 << QList<int>{1, 2} << QStringList{"OK", "Anulare"}
                                   << QStringList{ok, exit} << 1;
        QTest::newRow("Abort Retry Ignore") << 2 << QList<int>{3, 4, 5}
                                            << QStringList{"Abandon", "Reincearca", "Ignora"}
                                            << QStringList{exit, ok, ok} << -1;
        QTest::newRow("Yes No Cancel") << 3 << QList<int>{6, 7, 2} << QStringList{"Da", "Nu", "Anulare"}
                                       << QStringList{ok, exit, exit} << 2;
        QTest::newRow("Yes No") << 4 << QList<int>{6, 7} << QStringList{"Da", "Nu"} << QStringList{ok, exit} << -1;
        QTest::newRow("Retry Cancel") << 5 << QList<int>{4, 2} << QStringList{"Reincearca", "Anulare"}
                                      << QStringList{ok, exit} << 1;
        QTest::newRow("6 as 2") << 6 << QList<int>{3, 4, 5} << QStringList{"Abandon", "Reincearca", "Ignora"}
                                << QStringList{exit, ok, ok} << -1;
        QTest::newRow("7 as 3") << 7 << QList<int>{6, 7, 2} << QStringList{"Da", "Nu", "Anulare"}
                                << QStringList{ok, exit, exit} << 2;
        QTest::newRow("OK Help") << 0x4000 << QList<int>{1, -1} << QStringList{"OK", "Ajutor"}
                                 << QStringList{ok, ok} << -1;
        QTest::newRow("Abort Retry Ignore Help") << 0x4002 << QList<int>{3, 4, 5, -1}
                                                 << QStringList{"Abandon", "Reincearca", "Ignora", "Ajutor"}
                                                 << QStringList{exit, ok, ok, ok} << -1;
        // High bits other than 0x4000, and the icon bits, leave the button set of style 4
        // unchanged.
        QTest::newRow("other bits ignored") << (0x8000 | 0x80 | 4) << QList<int>{6, 7} << QStringList{"Da", "Nu"}
                                            << QStringList{ok, exit} << -1;
    }

    void buttonSets()
    {
        QFETCH(int, style);
        QFETCH(QList<int>, codes);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, pictures);
        QFETCH(int, cancel);
        const MsgBoxLayout l = computeMsgBoxLayout(input(style, 500));
        QCOMPARE(this->codes(l), codes);
        QStringList gotCaptions, gotPictures;
        for (const MsgBoxButton &b : l.buttons) {
            gotCaptions.append(b.caption);
            gotPictures.append(b.picture);
            QCOMPARE(b.width, 1095);
        }
        QCOMPARE(gotCaptions, captions);
        QCOMPARE(gotPictures, pictures);
        QCOMPARE(l.cancelIndex, cancel);
        const int n = int(codes.size());
        // The 900 is the 500-twip label plus 400. With one button the row needs 1495, so the
        // larger value wins.
        QCOMPARE(l.innerWidth, qMax(900, n * 1095 + (n - 1) * 100 + 400));
    }

    // Each row lists the line values recorded in pictureLoads, in order. Every style starts with
    // 60, an icon style adds one value, and each button set adds its own values.
    void pictureLoadSteps_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("OK") << 0 << QList<int>{60};
        QTest::newRow("critical") << 16 << QList<int>{60, 810};
        QTest::newRow("question") << 32 << QList<int>{60, 850};
        QTest::newRow("exclamation") << 48 << QList<int>{60, 790};
        QTest::newRow("information") << 64 << QList<int>{60, 830};
        // Style 36 yields both the question icon's 850 and the Yes No set's 1000.
        QTest::newRow("Yes No question") << 36 << QList<int>{60, 850, 1000};
        QTest::newRow("Yes No Cancel") << 3 << QList<int>{60, 200, 1000, 1020};
        QTest::newRow("Abort Retry Ignore") << 2 << QList<int>{60, 270, 1040};
        QTest::newRow("Retry Cancel") << 5 << QList<int>{60, 1020};
        QTest::newRow("Yes No") << 4 << QList<int>{60, 1000};
    }

    void pictureLoadSteps()
    {
        QFETCH(int, style);
        QFETCH(QList<int>, lines);
        const MsgBoxLayout l = computeMsgBoxLayout(input(style, 500));
        QList<int> got;
        for (const MsgBoxPictureLoad &p : l.pictureLoads)
            got.append(p.line);
        QCOMPARE(got, lines);
    }

    void halvesToEven_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("labelWidth");
        QTest::addColumn<int>("firstLeft");
        // style 0: left = (label + 400 - 1095) / 2; style 4: (label + 400 - 2290) / 2
        QTest::newRow("whole") << 0 << 1301 << 303;
        QTest::newRow("302.5 down to even") << 0 << 1300 << 302;
        QTest::newRow("303.5 up to even") << 0 << 1302 << 304;
        // (2301 + 400 - 2290) / 2 = 205.5, which rounds to the even 206. Below, 2303 gives 206.5,
        // which also rounds to 206.
        QTest::newRow("two buttons 205.5") << 4 << 2301 << 206;
        QTest::newRow("two buttons 206.5") << 4 << 2303 << 206;
    }

    void halvesToEven()
    {
        QFETCH(int, style);
        QFETCH(int, labelWidth);
        QFETCH(int, firstLeft);
        const MsgBoxLayout l = computeMsgBoxLayout(input(style, labelWidth));
        QCOMPARE(l.buttons.first().left, firstLeft);
        for (int i = 1; i < l.buttons.size(); ++i)
            QCOMPARE(l.buttons[i].left - l.buttons[i - 1].left, 1095 + 100);

        // halfToEven halves its argument and rounds an exact half to the even neighbour: 5 gives
        // 2.5 and so 2, 7 gives 3.5 and so 4, -3 gives -2, -1 gives 0, and 8 gives 4.
        QCOMPARE(MsgBoxLayoutRules::halfToEven(5), 2);
        QCOMPARE(MsgBoxLayoutRules::halfToEven(7), 4);
        QCOMPARE(MsgBoxLayoutRules::halfToEven(-3), -2);
        QCOMPARE(MsgBoxLayoutRules::halfToEven(-1), 0);
        QCOMPARE(MsgBoxLayoutRules::halfToEven(8), 4);
    }

    // Bits 0x100, 0x200 and 0x300 choose the second, third or fourth button as the default. An
    // index past the last button falls back to the first. The tab order starts at the focused
    // button and wraps around.
    void defaultButton_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QList<int>>("tabOrder");
        QTest::newRow("first") << 4 << 0 << QList<int>{0, 1};
        QTest::newRow("second of two") << (4 | 0x100) << 1 << QList<int>{1, 0};
        QTest::newRow("third of two does not exist") << (4 | 0x200) << 0 << QList<int>{0, 1};
        QTest::newRow("third of three wraps") << (3 | 0x200) << 2 << QList<int>{2, 0, 1};
        QTest::newRow("second of three") << (2 | 0x100) << 1 << QList<int>{1, 2, 0};
        QTest::newRow("fourth of three") << (3 | 0x300) << 0 << QList<int>{0, 1, 2};
        QTest::newRow("fourth is Help") << (3 | 0x300 | 0x4000) << 3 << QList<int>{3, 0, 1, 2};
        QTest::newRow("second of one") << 0x100 << 0 << QList<int>{0};
    }

    void defaultButton()
    {
        QFETCH(int, style);
        QFETCH(int, focus);
        QFETCH(QList<int>, tabOrder);
        const MsgBoxLayout l = computeMsgBoxLayout(input(style, 500));
        QCOMPARE(l.focusIndex, focus);
        QCOMPARE(l.tabOrder, tabOrder);
    }

    void captionWidening_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("restarts");
        // A caption fits while its width plus 200 stays within 1095. At 900 the buttons widen to
        // 1100, and at 1200 to 1400.
        const QString fits = caption(895);    // exactly 1095 - 200
        const QString edge = caption(900);
        const QString wide = caption(1200);
        QTest::newRow("default captions fit") << 3 << QStringList() << 1095 << 0;
        QTest::newRow("895 still fits") << 0 << QStringList{fits} << 1095 << 0;
        // Each caption wider than the current button width restarts the layout once. In "two
        // restarts", 900 widens every button to 1100, then 1200 widens them again to 1400.
        QTest::newRow("first caption 900") << 4 << QStringList{edge} << 1100 << 1;
        QTest::newRow("second caption 1200") << 4 << QStringList{"", wide} << 1400 << 1;
        QTest::newRow("third caption widens all") << 3 << QStringList{"", "", wide} << 1400 << 1;
        QTest::newRow("two restarts") << 3 << QStringList{"", edge, wide} << 1400 << 2;
        // Style 4 has only two buttons, so the third caption is never measured.
        QTest::newRow("caption for a missing button ignored") << 4 << QStringList{"", "", wide} << 1095 << 0;
    }

    void captionWidening()
    {
        QFETCH(int, style);
        QFETCH(QStringList, captions);
        QFETCH(int, width);
        QFETCH(int, restarts);
        const MsgBoxLayout l = computeMsgBoxLayout(input(style, 500, 195, captions));
        QCOMPARE(l.restarts, restarts);
        const int n = int(l.buttons.size());
        for (const MsgBoxButton &b : l.buttons)
            QCOMPARE(b.width, width);
        // The row is every button plus the 100-twip gaps between them, so the window is the row
        // plus 400, but at least 900.
        const int row = n * width + (n - 1) * 100;
        QCOMPARE(l.innerWidth, qMax(900, row + 400));
        // The first button's left is the leftover width halved, with a half rounded to even, which
        // centres the row.
        QCOMPARE(l.buttons.first().left, MsgBoxLayoutRules::halfToEven(l.innerWidth - row));
        QCOMPARE(l.buttons.last().left + width, l.buttons.first().left + row);
        // An empty or missing caption falls back to the default caption for that button's code.
        for (int i = 0; i < n; ++i)
            QCOMPARE(l.buttons[i].caption,
                     captions.value(i).isEmpty() ? MsgBoxLayoutRules::defaultCaption(l.buttons[i].code)
                                                 : captions.value(i));
    }

    // The room the screen leaves: a prompt that fits keeps its lines; one wider is laid out again
    // at the room beside the icon; one taller scrolls in the room above the buttons, beside a
    // scroll bar. The text measures 1 twip a unit of area: at a width w it is area / w high.
    void promptFitsTheRoom_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("labelWidth");
        QTest::addColumn<int>("labelHeight");
        QTest::addColumn<int>("shownWidth");
        QTest::addColumn<int>("shownHeight");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<int>("textHeight");
        // Room: 6000 x 4000 inner; beside the text 400 (600 and the icon's 480 with an icon);
        // above the buttons 4000 - 375 - 600 = 3025.
        QTest::newRow("fits") << 0 << 5600 << 195 << 5600 << 195 << false << 195;
        // Rewrapped at 5600, the prompt needs ceil(5601 * 195 / 5600) = 196 twips.
        QTest::newRow("one twip too wide") << 0 << 5601 << 195 << 5600 << 196 << false << 196;
        // Style 16 shows an icon, so the room is 6000 - 600 - 480 = 4920. The text area 9000 * 195
        // = 1755000 then wraps to ceil(1755000 / 4920) = 357 twips.
        QTest::newRow("too wide beside the icon") << 16 << 9000 << 195 << 4920 << 357 << false << 357;
        // 6000 twips of text exceed the 3025 above the buttons, so the label is capped at 3025 and
        // scrolls. Its width grows by the 300-twip scroll bar: 3000 + 300 = 3300.
        QTest::newRow("too tall") << 0 << 3000 << 6000 << 3300 << 3025 << true << 6000;
        // Too tall even at 5600, the text is wrapped again beside the bar at 5600 - 300 = 5300:
        // ceil(36000000 / 5300) = 6793. The label shows 3025 of that height.
        QTest::newRow("too wide and too tall") << 0 << 60000 << 600 << 5600 << 3025 << true << 6793;
    }

    void promptFitsTheRoom()
    {
        QFETCH(int, style);
        QFETCH(int, labelWidth);
        QFETCH(int, labelHeight);
        QFETCH(int, shownWidth);
        QFETCH(int, shownHeight);
        QFETCH(bool, scrolls);
        QFETCH(int, textHeight);
        MsgBoxLayoutInput in = input(style, labelWidth, labelHeight);
        in.maxInnerWidth = 6000;
        in.maxInnerHeight = 4000;
        in.scrollBarWidth = 300;
        const int area = labelWidth * labelHeight;
        // wrapText keeps the offered width and returns the height as area divided by width,
        // rounded up.
        in.wrapText = [area](int width) { return std::pair<int, int>(width, (area + width - 1) / width); };
        const MsgBoxLayout l = computeMsgBoxLayout(in);
        QCOMPARE(l.labelWidth, shownWidth);
        QCOMPARE(l.labelHeight, shownHeight);
        QCOMPARE(l.labelScrolls, scrolls);
        QCOMPARE(l.textHeight, textHeight);
        QVERIFY(l.innerWidth <= in.maxInnerWidth);
        QVERIFY(l.innerHeight <= in.maxInnerHeight);
    }

    void firstCaptionReplacesOk()
    {
        // Style 0 has a single button, so only the first caption is used and "Altul" is dropped.
        const MsgBoxLayout l = computeMsgBoxLayout(input(0, 500, 195, {"Inchide", "Altul"}));
        QCOMPARE(l.buttons.size(), 1);
        QCOMPARE(l.buttons.first().caption, QStringLiteral("Inchide"));
    }
};

// The layout is computed without widgets, so the test runs with no QApplication.
QTEST_APPLESS_MAIN(tst_MsgBoxLayout)
#include "tst_msgboxlayout.moc"
