/*
 * Builds complete HTML pages as strings. The page methods escape the values they put in the body
 * and pass it to document(), which escapes the title but inserts the body as it is. Body values
 * must therefore be escaped before that call, and titles must be passed raw, or they would be
 * escaped twice.
 */
#include "HtmlPage.h"

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again:
// a<b becomes a&lt;b. Both quote characters are replaced as well, so the result also fits inside a
// quoted attribute value.
QString HtmlPage::escape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Both values go into one arg() call, which replaces the markers in a single pass. With two
// chained calls, a "%2" within the title would be filled with the body.
QString HtmlPage::document(const QString& title, const QString& body) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                          "<title>%1</title></head>\n<body>\n%2\n</body></html>\n")
        .arg(escape(title), body);
}

QString HtmlPage::approval(const QString& code) {
    // One plain form, two buttons: works in any browser without scripts. Deny skips the
    // handle check so that it works with an empty field.
    const QString safeCode = escape(code);
    // The code fills both places marked %1: the visible text and the hidden field that is posted
    // with the handle. The formaction of the pressed button chooses the address.
    const QString body =
        QStringLiteral(
            "<h1>Connect a provider</h1>\n"
            "<p>Code: <strong id=\"code\">%1</strong></p>\n"
            "<form method=\"post\" action=\"/devices/approve\">\n"
            "<input type=\"hidden\" name=\"code\" value=\"%1\">\n"
            "<label for=\"handle\">Handle</label>\n"
            "<input type=\"text\" id=\"handle\" name=\"handle\" required>\n"
            "<button type=\"submit\" id=\"approve\" formaction=\"/devices/approve\">Approve"
            "</button>\n"
            "<button type=\"submit\" id=\"deny\" formaction=\"/devices/deny\" formnovalidate>"
            "Deny</button>\n"
            "</form>")
            .arg(safeCode);
    return document(QStringLiteral("Connect a provider"), body);
}

QString HtmlPage::message(const QString& title, const QString& text) {
    return document(
        title,
        QStringLiteral("<h1>%1</h1>\n<p id=\"result\">%2</p>").arg(escape(title), escape(text)));
}

QString HtmlPage::profile(const QString& handle, qint64 earned24h, qint64 balance) {
    const QString body = QStringLiteral("<h1 id=\"handle\">%1</h1>\n"
                                        "<p>Earned in the last 24 hours: <span id=\"earned24h\">"
                                        "%2</span> credits</p>\n"
                                        "<p>Balance: <span id=\"balance\">%3</span> credits</p>")
                             .arg(escape(handle))
                             .arg(earned24h)
                             .arg(balance);
    // The handle is passed raw here because document() escapes it for the title; the heading above
    // has its own escaped copy.
    return document(handle, body);
}
