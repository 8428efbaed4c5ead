#include "capture/live/camera/QualifiedImageRule.h"

#include <QtTest>

using Frame = QualifiedImageRule::Frame;
Q_DECLARE_METATYPE(Frame)
Q_DECLARE_METATYPE(FaceObservation)

namespace {

// A face as the detector reports it for the test portrait: centred, large, sharp, well lit.
FaceObservation goodFace()
{
    FaceObservation seen;
    seen.frame = QSize(640, 480);
    seen.faces = 1;
    seen.face = QRect(256, 154, 130, 130);
    seen.bothEyes = true;
    seen.sharpness = 200;
    seen.brightness = 150;
    return seen;
}

} // namespace

class TestQualifiedImageRule : public QObject
{
    Q_OBJECT

private slots:
    void judge_data();
    void judge();
    void attempt_data();
    void attempt();
};

void TestQualifiedImageRule::judge_data()
{
    // clang-format off
    QTest::addColumn<FaceObservation>("seen");
    QTest::addColumn<Frame>("expected");
    FaceObservation s = goodFace();
    QTest::newRow("good face") << s << Frame::Qualified;
    s = goodFace(); s.faces = 0;
    QTest::newRow("no face") << s << Frame::NoFace;
    s = goodFace(); s.faces = 2;
    QTest::newRow("two faces") << s << Frame::SeveralFaces;
    s = goodFace(); s.face = QRect(260, 160, 100, 100);
    QTest::newRow("face too small") << s << Frame::TooSmall;
    s = goodFace(); s.face.moveLeft(20);
    QTest::newRow("face at the left edge") << s << Frame::OffCentre;
    s = goodFace(); s.face.moveTop(330);
    QTest::newRow("face at the bottom") << s << Frame::OffCentre;
    s = goodFace(); s.bothEyes = false;
    QTest::newRow("an eye missing") << s << Frame::EyesMissing;
    s = goodFace(); s.sharpness = 8;
    QTest::newRow("blurred") << s << Frame::Blurred;
    s = goodFace(); s.brightness = 35;
    QTest::newRow("under-exposed") << s << Frame::Dark;
    s = goodFace(); s.brightness = 235;
    QTest::newRow("over-exposed") << s << Frame::Bright;
    // clang-format on
}

void TestQualifiedImageRule::judge()
{
    QFETCH(FaceObservation, seen);
    QFETCH(Frame, expected);
    QCOMPARE(QualifiedImageRule::judge(seen), expected);
}

// One letter a frame: m a qualified face 2 px right of the previous one, s the same face where
// it was, j a face jittering by 2 px, b that face with its eyes shut, n no face.
void TestQualifiedImageRule::attempt_data()
{
    // clang-format off
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("passesAt"); // index of the frame that completes the image, or -1
    QTest::newRow("moving face passes once held") << "mmmmmmm" << 4;
    QTest::newRow("still photograph never passes") << "ssssssssssssssssssss" << -1;
    QTest::newRow("jitter is no movement") << "jjjjjjjjjjjjjjjjjjjj" << -1;
    QTest::newRow("a blink is life") << "ssbssss" << 5;
    QTest::newRow("eyes shut too long break the run") << "ssbbbbsssssss" << -1;
    QTest::newRow("a lost face starts over") << "mmmmnmmmmm" << 9;
    // clang-format on
}

void TestQualifiedImageRule::attempt()
{
    QFETCH(QString, frames);
    QFETCH(int, passesAt);
    QualifiedImageRule rule;
    FaceObservation seen = goodFace();
    const int startX = seen.face.x();
    int passed = -1;
    for (int i = 0; i < frames.size() && passed < 0; ++i) {
        FaceObservation frame = seen;
        // clang-format off
        switch (frames.at(i).toLatin1()) {
        case 'm': seen.face.translate(2, 0); frame = seen; break;
        case 'j': frame.face.moveLeft(startX + (i % 2) * 2); break;
        case 'b': frame.bothEyes = false; break;
        case 'n': frame.faces = 0; break;
        }
        // clang-format on
        if (rule.feed(frame))
            passed = i;
    }
    QCOMPARE(passed, passesAt);
}

QTEST_APPLESS_MAIN(TestQualifiedImageRule)
#include "tst_qualifiedimagerule.moc"
