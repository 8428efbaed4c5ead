/*
 * Renders the development page and short message pages as complete HTML strings. state() has the
 * row helpers turn database lists into plain text cells, table() puts these into markup, and
 * document() wraps the result with title and styles. Text is escaped once, at the point where it
 * enters markup: the row helpers return raw text, and a body given to document() must already be
 * HTML.
 */
#include "simulators/service/AdminPage.h"

namespace {

// Decoded as Latin-1 in document(), so characters outside that set would come out wrong.
const char *const styleSheet = R"(
body { font-family: "Noto Sans CJK SC", sans-serif; margin: 2em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.1em; margin-top: 1.6em; }
table { border-collapse: collapse; min-width: 40em; }
th, td { border: 1px solid #ccc; padding: 0.3em 0.7em; text-align: left; }
th { background: #f0f0f0; }
form label { display: inline-block; min-width: 6em; }
form div { margin: 0.4em 0; }
)";

// Escapes double quotes as well as angle brackets and ampersands, so the result also fits inside a
// double-quoted attribute, as accountOptions needs.
QString cell(const QString &text)
{
    return text.toHtmlEscaped();
}

// The cell order has to follow the headings that state() passes to table(), which does not compare
// the two. The same holds for the other row helpers.
QList<QStringList> accountRows(const QList<DevDatabase::Account> &accounts)
{
    QList<QStringList> rows;
    for (const auto &account : accounts)
        rows.append({ account.name, account.placeName, QString::number(account.points),
            QString::number(account.curVersion) });
    return rows;
}

QList<QStringList> recordRows(const QList<DevDatabase::Record> &records)
{
    QList<QStringList> rows;
    for (const auto &record : records)
        rows.append({ record.created, record.accountName, record.path, record.personId,
            QString::number(record.actualCost), QString::number(record.balance),
            record.passed ? QStringLiteral("通过") : QStringLiteral("未通过") });
    return rows;
}

QList<QStringList> customerRows(const QList<DevDatabase::Customer> &customers)
{
    QList<QStringList> rows;
    for (const auto &customer : customers) {
        // The first match wins, so "used" is tested before "delivered": a customer with both flags
        // shows as used.
        const QString state = customer.used ? QStringLiteral("已认证")
            : customer.delivered            ? QStringLiteral("已送达客户端")
                                            : QStringLiteral("等待客户端");
        rows.append(
            { customer.queued, customer.accountName, customer.name, customer.idNumber, state });
    }
    return rows;
}

QString accountOptions(const QList<DevDatabase::Account> &accounts)
{
    QString options;
    // A single arg() call fills both %1 places, the value and the visible text.
    for (const auto &account : accounts)
        options += QStringLiteral("<option value=\"%1\">%1</option>").arg(cell(account.name));
    return options;
}

} // namespace

QString AdminPage::document(const QString &title, const QString &body)
{
    // One arg() call with three values fills the places in a single pass, so a "%1" or "%2" inside
    // the title or body stays as text. Chained calls would replace it.
    return QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>%1</title>\n<style>%2</style>\n</head>\n<body>\n%3</body>\n</html>\n")
        .arg(cell(title), QString::fromLatin1(styleSheet), body);
}

QString AdminPage::table(const QStringList &headings, const QList<QStringList> &rows)
{
    // An empty list gives a "none" paragraph without any headings.
    if (rows.isEmpty())
        return QStringLiteral("<p>（无）</p>\n");
    QString html = QStringLiteral("<table>\n<tr>");
    for (const QString &heading : headings)
        html += "<th>" + cell(heading) + "</th>";
    html += "</tr>\n";
    for (const QStringList &row : rows) {
        html += "<tr>";
        for (const QString &value : row)
            html += "<td>" + cell(value) + "</td>";
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

QString AdminPage::state(const QList<DevDatabase::Account> &accounts,
    const QList<DevDatabase::Record> &records, const QList<DevDatabase::Customer> &customers)
{
    QString body = QStringLiteral("<h1>维斯卡开发服务</h1>\n<h2>账号</h2>\n");
    body += table({ "账号", "场所名称", "剩余点数", "版本" }, accountRows(accounts));
    // The hidden "back" field makes the endpoint answer with a page or a redirect instead of JSON.
    // The arg() call works on this template before it joins the body, so a percent sign in rows
    // added earlier is not touched.
    body += QStringLiteral(
        "<h2>扫码开户</h2>\n"
        "<form method=\"post\" action=\"/dev/qrcustomer\">\n"
        "<input type=\"hidden\" name=\"back\" value=\"1\">\n"
        "<div><label for=\"account\">场所账号</label><select id=\"account\" "
        "name=\"account\">%1</select></div>\n"
        "<div><label for=\"name\">姓名</label><input id=\"name\" name=\"name\" required></div>\n"
        "<div><label for=\"idcard\">身份证号</label><input id=\"idcard\" name=\"idcard\" "
        "maxlength=\"18\" required></div>\n"
        "<div><button type=\"submit\">开户</button></div>\n</form>\n")
                .arg(accountOptions(accounts));
    body += QStringLiteral("<h2>扫码开户的客户（最近 %1 位）</h2>\n").arg(rows);
    body += table({ "时间", "场所账号", "姓名", "身份证号", "状态" }, customerRows(customers));
    body += QStringLiteral("<h2>扣点记录（最近 %1 条）</h2>\n").arg(rows);
    body += table(
        { "时间", "场所账号", "接口", "身份证号", "扣点", "剩余", "结果" }, recordRows(records));
    return document(QStringLiteral("维斯卡开发服务"), body);
}

QString AdminPage::message(const QString &title, const QString &text)
{
    // The title goes to document() raw because it is escaped there; the heading needs its own
    // escaped copy.
    return document(title,
        QStringLiteral("<h1>%1</h1>\n<p>%2</p>\n<p><a href=\"/dev/\">返回</a></p>\n")
            .arg(cell(title), cell(text)));
}
