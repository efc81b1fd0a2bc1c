// GBK <-> Qt strings, list-cell previews and paths through Qt.

#include "common/ui/qt_text.h"

#include <QTest>

namespace goods::ui {
namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

class QtTextTest : public QObject {
    Q_OBJECT

private slots:
    void convertsBothWays_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("local");
        QTest::addRow("empty") << QString() << QByteArray();
        QTest::addRow("ascii") << utf8("goods_name: cup 12.5") << QByteArray("goods_name: cup 12.5");
        QTest::addRow("chinese") << utf8("格式转换助手")
                                 << QByteArray("\xb8\xf1\xca\xbd\xd7\xaa\xbb\xbb\xd6\xfa\xca\xd6");
        QTest::addRow("mixed") << utf8("a→[b]") << QByteArray("a\xa1\xfa[b]");
        QTest::addRow("second byte is a backslash") << utf8("乗予") << QByteArray("\x81\x5c\xd3\xe8");
    }
    void convertsBothWays() {
        QFETCH(QString, shown);
        QFETCH(QByteArray, local);
        const std::string expected(local.constData(), static_cast<std::size_t>(local.size()));
        QCOMPARE(qStringToLocal(shown), expected);
        QCOMPARE(localToQString(expected), shown);
    }

    void marksWhatGbkCannotHold() {
        // An emoji has no GBK form; it becomes "?" and the rest survives.
        QCOMPARE(localToQString(qStringToLocal(utf8("杯\xF0\x9F\x98\x80子"))), utf8("杯?子"));
        // A zero byte ends program text.
        QCOMPARE(localToQString(std::string_view("ab\0cd", 5)), utf8("ab"));
    }

    void previewsCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<QString>("preview");
        QTest::addRow("short text whole") << utf8("{\"a\":1}") << 10 << utf8("{\"a\":1}");
        QTest::addRow("cut with a mark") << utf8("abcdefgh") << 3 << utf8("abc…");
        QTest::addRow("exactly the limit") << utf8("abc") << 3 << utf8("abc");
        QTest::addRow("double-byte characters count once") << utf8("保温杯子") << 3 << utf8("保温杯…");
        QTest::addRow("mixed at the limit") << utf8("a保b温") << 2 << utf8("a保…");
        QTest::addRow("line breaks and tabs as blanks") << utf8("{\r\n\t\"a\"") << 10 << utf8("{   \"a\"");
        QTest::addRow("nothing shown") << utf8("abc") << 0 << utf8("…");
    }
    void previewsCells() {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(QString, preview);
        QCOMPARE(localPreview(qStringToLocal(text), characters), preview);
    }

    void previewNeverSplitsACharacter() {
        // A text cut after a lead byte: the half character is left out, not shown as "?".
        const std::string local = qStringToLocal(utf8("ab保"));
        QCOMPARE(localPreview(std::string_view(local).substr(0, 3), 10), utf8("ab"));
        // A zero byte ends the text, without a cut mark.
        QCOMPARE(localPreview(std::string_view("ab\0cd", 5), 10), utf8("ab"));
        // "€" is one byte that counts as one character, also just before a quote; a stray lead
        // byte in the middle stands alone and leaves the quote after it.
        QCOMPARE(localPreview("a\x80\"b", 3), utf8("a€\"") + QChar(0x2026));
        QCOMPARE(localPreview("\xB1\"b", 10), utf8("?\"b"));
    }

    void previewOfALongTextStaysShort() {
        const std::string big(4u << 20, 'x');
        QCOMPARE(localPreview(big, 40).size(), 41);
    }

    void pathsRoundTrip() {
        const QString path = utf8("/tmp/转换成功目录/2025年04月20日 16时05分09秒/格式1示例.txt");
        const std::filesystem::path native = pathFromQString(path);
        QCOMPARE(native.filename().u8string(), std::u8string(u8"格式1示例.txt"));
        QCOMPARE(pathToQString(native), path);
    }
};

}  // namespace goods::ui

QTEST_MAIN(goods::ui::QtTextTest)
#include "qt_text_test.moc"
