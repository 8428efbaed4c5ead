/*
 * Paints mock-ups of six windows and saves each as a PNG. Each window has its own function, which
 * opens a PreviewScene of that window's size over the shared picture hash, lays out pictures, text
 * and controls from back to front, and returns the finished image. The main window is split among
 * three helpers that draw on one scene in a fixed order. writeAll pairs these functions with file
 * names and runs them in turn, stopping at the first file it cannot save. Rectangles are x, y,
 * width, height in window coordinates.
 */
#include "resources/artwork/WindowPreviews.h"

#include "resources/artwork/Palette.h"
#include "resources/artwork/PreviewScene.h"

#include <QDir>

#include <functional>
#include <utility>
#include <vector>

namespace WindowPreviews {

namespace {

using Fill = PreviewScene::Fill;
const QColor kGrey(128, 128, 128);

// Has to run before the other two main window helpers: back.png fills the whole 800 x 540 scene
// and would cover whatever they had drawn. The sidebar starts at y = 52, where the header ends,
// and 52 + 488 reaches the bottom edge at 540.
void mainHeaderAndSidebar(PreviewScene &s)
{
    s.picture({ 0, 0, 800, 540 }, "back.png");
    s.picture({ 0, 0, 800, 52 }, "top.png");
    s.picture({ 15, 5, 36, 41 }, "logo.png");
    s.label({ 70, 6, 161, 21 }, QStringLiteral("维斯卡科技有限公司"), 12, false);
    s.label({ 70, 26, 211, 16 }, QStringLiteral("VESKAR TECHNOLOGY CO.,LTD."), 9, false);
    s.label({ 530, 10, 205, 31 }, QStringLiteral("维斯卡实名辅助客户端"), 14, false);
    s.picture({ 740, 10, 18, 16 }, "minimize.png");
    s.picture({ 770, 10, 18, 18 }, "close_wnd.png");
    s.picture({ 0, 52, 138, 488 }, "left.png");
    s.picture({ 23, 85, 90, 90 }, "saomakaihu.png");
    s.picture({ 23, 236, 90, 90 }, "appxiazai.png");
    s.picture({ 23, 382, 90, 90 }, "guanyukehuduan.png");
    s.label({ 38, 180, 61, 16 }, QStringLiteral("扫码开户"), 11, false);
    s.label({ 38, 330, 61, 16 }, QStringLiteral("APP下载"), 11, false);
    s.label({ 28, 476, 81, 16 }, QStringLiteral("关于客户端"), 11, false);
}

void mainIdentityArea(PreviewScene &s)
{
    s.picture({ 168, 90, 219, 227 }, "erweimakuang.png", Fill::Border);
    // The white square leaves a margin of 4 around the code on every side: 192 + 4 = 196 on the
    // left, and 196 + 164 + 4 = 364 = 192 + 172 on the right. Move or resize the two together.
    s.outline({ 192, 100, 172, 172 }, Qt::white, 4);
    s.qrCode({ 196, 104, 164, 164 }, 7);
    s.button({ 230, 280, 94, 28 }, QStringLiteral("更换二维码"), kGrey, 5);
    s.label(
        { 170, 330, 211, 41 }, QStringLiteral("认证未通过"), 26, true, Qt::red, Qt::AlignCenter);
    s.picture({ 392, 90, 388, 289 }, "renzhengkuang2.png");
    s.photo({ 440, 120, 134, 178 }, "samples/card_photo.bmp");
    s.photo({ 610, 120, 134, 178 }, "samples/face.jpg");
    // The outlines reuse the photos' rectangles and come after them, so the photos do not cover
    // the gold lines.
    s.outline({ 440, 120, 134, 178 }, Palette::gold(), 1);
    s.outline({ 610, 120, 134, 178 }, Palette::gold(), 1);
    const QColor heading(245, 198, 0);
    // Each heading is centred over its photo and ends 4 above it: 472 + 71 / 2 is about 507, the
    // same as 440 + 134 / 2, and 100 + 16 = 116 against the photo's top at 120.
    s.label({ 472, 100, 71, 16 }, QStringLiteral("身份信息"), 11, true, heading);
    s.label({ 642, 100, 71, 16 }, QStringLiteral("现场采集"), 11, true, heading);
    s.label({ 440, 310, 71, 21 }, QStringLiteral("姓       名："), 10, true);
    s.label({ 440, 340, 71, 21 }, QStringLiteral("身份证号："), 10, true);
    s.label({ 520, 310, 201, 21 }, QStringLiteral("张晓明"), 10, true);
    s.label({ 520, 340, 201, 21 }, QStringLiteral("11010519491231002X"), 10, true);
}

void mainMessagesAndCommands(PreviewScene &s)
{
    s.picture({ 168, 390, 611, 111 }, "shujukuang.png", Fill::Border);
    // The text is inset in the message area by 8 at the sides and 6 at top and bottom (176 - 168,
    // 396 - 390). Top-left alignment makes its three lines start in the corner, as a log would.
    s.label({ 176, 396, 595, 99 },
        QStringLiteral("读卡成功：张晓明\n正在进行现场采集…\n认证结果已返回"), 12, false, Qt::white,
        Qt::AlignLeft | Qt::AlignTop);
    s.label({ 620, 60, 71, 21 }, QStringLiteral("实名点数："), 10, true);
    s.label({ 690, 63, 71, 16 }, QStringLiteral("1280"), 10, true);
    const QColor gold = Palette::gold();
    // The three command buttons are 91 wide at steps of 100, which leaves gaps of 9; a changed
    // width needs a changed step.
    s.button({ 490, 508, 91, 23 }, QStringLiteral("在线充值"), gold, 3);
    s.button({ 590, 508, 91, 23 }, QStringLiteral("记录查询"), gold, 3);
    s.button({ 690, 508, 91, 23 }, QStringLiteral("手工录入"), gold, 3);
}

QImage mainWindow(const QHash<QString, QImage> &pictures)
{
    PreviewScene s({ 800, 540 }, pictures);
    mainHeaderAndSidebar(s);
    mainIdentityArea(s);
    mainMessagesAndCommands(s);
    return s.result();
}

QImage login(const QHash<QString, QImage> &pictures)
{
    PreviewScene s({ 592, 315 }, pictures);
    s.picture({ 0, 0, 591, 315 }, "login_back.png");
    s.label({ 100, 30, 181, 21 }, QStringLiteral("实名认证客户端"), 18, false);
    const QString captions[] = { QStringLiteral("账      号："), QStringLiteral("密      码："),
        QStringLiteral("图片验证码："), QStringLiteral("手机验证码：") };
    // Matched to the captions by index, and the loop's bound of 4 has to agree with both arrays.
    // Each value puts a 16 high caption near the middle of its 36 high field: 86 + 8 = 94 = 76 +
    // 18 in the first row.
    const int captionY[] = { 86, 130, 172, 220 };
    for (int i = 0; i < 4; ++i)
        s.label({ 20, captionY[i], 121, 16 }, captions[i], 14, true);
    s.lineEdit({ 150, 76, 201, 36 }, QStringLiteral("demo-cafe"));
    s.lineEdit({ 150, 120, 201, 36 }, QStringLiteral("••••••"));
    s.lineEdit({ 150, 164, 201, 36 });
    s.lineEdit({ 150, 210, 101, 36 });
    // Stands in for the captcha picture: the white plate goes down first and the characters are
    // centred on the same rectangle.
    s.fill({ 366, 150, 221, 61 }, Qt::white);
    s.label({ 366, 150, 221, 61 }, QStringLiteral("7 K 3 Q"), 24, true, QColor(40, 90, 160),
        Qt::AlignCenter);
    s.label({ 450, 220, 111, 23 }, QStringLiteral("看不清楚，换一张"), 9, false, Qt::white,
        Qt::AlignCenter);
    s.button({ 140, 270, 121, 31 }, QStringLiteral("登录"), kGrey, 5);
    s.picture({ 550, 0, 27, 27 }, "close_red.png");
    s.button({ 258, 210, 91, 36 }, QStringLiteral("获取短信验证码"), kGrey, 3);
    return s.result();
}

QImage manualEntry(const QHash<QString, QImage> &pictures)
{
    PreviewScene s({ 493, 239 }, pictures);
    s.picture({ 0, 0, 491, 239 }, "handle_wnd.png");
    s.picture({ 440, 7, 27, 27 }, "close_red.png");
    s.label({ 20, 10, 91, 21 }, QStringLiteral("手工录入"), 12, true);
    s.label({ 80, 80, 54, 21 }, QStringLiteral("姓名："), 12, true);
    s.label({ 50, 120, 81, 21 }, QStringLiteral("身份证号："), 12, true);
    s.lineEdit({ 140, 78, 251, 28 }, QStringLiteral("张晓明"));
    s.lineEdit({ 140, 118, 251, 28 });
    s.picture({ 110, 180, 86, 33 }, "sure.png");
    s.picture({ 300, 180, 86, 33 }, "cancel.png");
    return s.result();
}

QImage records(const QHash<QString, QImage> &pictures)
{
    PreviewScene s({ 733, 450 }, pictures);
    s.picture({ 0, 0, 735, 450 }, "record_dlg.png");
    s.label({ 20, 6, 91, 31 }, QStringLiteral("记录查询"), 14, true);
    s.label({ 60, 57, 91, 31 }, QStringLiteral("起始时间："), 13, false);
    // Date and time sit in separate fields. The sample range spans exactly one day, from 8:05:09
    // on May 1 to the same time on May 2.
    s.lineEdit({ 140, 60, 111, 28 }, QStringLiteral("2024年5月1日"));
    s.lineEdit({ 258, 60, 81, 28 }, QStringLiteral("8:05:09"));
    s.label({ 404, 57, 91, 31 }, QStringLiteral("截至时间："), 13, false);
    s.lineEdit({ 484, 60, 111, 28 }, QStringLiteral("2024年5月2日"));
    s.lineEdit({ 600, 60, 81, 28 }, QStringLiteral("8:05:09"));
    s.label({ 60, 110, 91, 31 }, QStringLiteral("扣点数量："), 13, false);
    s.lineEdit({ 150, 110, 101, 31 }, QStringLiteral("12"));
    s.label({ 70, 160, 71, 31 }, QStringLiteral("时间"), 13, false);
    s.label({ 320, 160, 91, 31 }, QStringLiteral("身份证号码"), 13, false);
    s.label({ 560, 160, 91, 31 }, QStringLiteral("剩余点数"), 13, false);
    s.picture({ 680, 10, 27, 27 }, "close_red.png");
    s.picture({ 600, 110, 86, 33 }, "search.png");
    // The empty table body starts right under the column headings, at 160 + 31 = 191.
    s.fill({ 20, 191, 691, 251 }, Qt::white);
    return s.result();
}

QImage recharge(const QHash<QString, QImage> &pictures)
{
    PreviewScene s({ 403, 403 }, pictures);
    s.picture({ 0, 0, 404, 404 }, "appbeijing.png", Fill::Border);
    s.label({ 104, 20, 221, 41 }, QStringLiteral("微信扫码支付"), 22, false);
    s.picture({ 65, 80, 270, 250 }, "apperweima.png");
    // Drawn after apperweima.png and kept inside it: the code spans x 68 to 329 and y 85 to 326,
    // the picture 65 to 335 and 80 to 330.
    s.qrCode({ 68, 85, 261, 241 }, 11);
    s.button({ 146, 350, 111, 31 }, QStringLiteral("取消"), kGrey, 5);
    return s.result();
}

QImage about(const QHash<QString, QImage> &pictures)
{
    PreviewScene s({ 406, 403 }, pictures);
    s.picture({ 0, 0, 403, 403 }, "appbeijing.png", Fill::Border);
    s.label({ 120, 30, 165, 41 }, QStringLiteral("关于客户端"), 22, false);
    s.label({ 30, 120, 121, 41 }, QStringLiteral("当前版本号："), 14, false);
    s.label({ 30, 170, 139, 41 }, QStringLiteral("当前登录账号："), 14, false);
    s.label({ 30, 220, 131, 41 }, QStringLiteral("网点名称："), 14, false);
    s.label({ 170, 120, 121, 41 }, QStringLiteral("12"), 14, false);
    s.label({ 170, 170, 191, 41 }, QStringLiteral("1234"), 14, false);
    // The main window's background serves here as a small panel behind the site name. The label is
    // inset by 4 at the sides and 2 above and below, and wraps so that a long name can use a
    // second line.
    s.picture({ 130, 230, 251, 61 }, "back.png", Fill::Border);
    s.label({ 134, 232, 243, 57 }, QStringLiteral("演示网吧（维斯卡测试店）"), 14, true, Qt::white,
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    s.button({ 150, 350, 111, 31 }, QStringLiteral("关闭"), kGrey, 5);
    return s.result();
}

} // namespace

// `error` must not be null, as a failure writes through it; on success it is left untouched. Files
// saved before a failure stay in `dir`.
bool writeAll(const QHash<QString, QImage> &pictures, const QString &dir, QString *error)
{
    using Mockup = std::function<QImage(const QHash<QString, QImage> &)>;
    const std::vector<std::pair<QString, Mockup>> mockups = {
        { "main_window.png", mainWindow },
        { "login.png", login },
        { "manual_entry.png", manualEntry },
        { "records.png", records },
        { "recharge.png", recharge },
        { "about.png", about },
    };
    // The result is not looked at: if the folder cannot be made, the first save fails and reports
    // the path.
    QDir().mkpath(dir);
    for (const auto &[file, draw] : mockups) {
        const QString path = QDir(dir).filePath(file);
        // QImage picks the format from the file name's suffix, so the names in the table must keep
        // ".png". Each window is drawn only when its turn comes and released after saving.
        if (!draw(pictures).save(path)) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}

} // namespace WindowPreviews
