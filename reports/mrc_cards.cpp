/*
 * Holds the MRC card logic shared by the window and the reports: it reads the station row and the
 * selected QSO rows, reduces calls to a base call, splits QSOs into cards of eight, paints card
 * pictures and names their bitmap files. The rows flow from mrcQuery through readMrcRows into
 * mrcCard, and drawMrcCard paints that card onto a fresh blankMrcCard. The status helpers and
 * BandaToMhz turn a row's fields into the text of a card line. The database reads throw
 * core::DbError when they fail.
 */
#include "reports/mrc_cards.h"

#include "countydb/bands.h"
#include "datasets/static_table.h"
#include "connection/db_error.h"
#include "widgets/functions.h"
#include "files/program_folder.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <tuple>

namespace reports {

// Only the first INFO row is used; with no row the choice keeps its station call and award.
void readMrcStation(const QString& connection, MrcChoice& choice) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(QStringLiteral("SELECT CALL, award FROM INFO"))) throw core::DbError(q.lastError().text());
    if (!q.next()) return;
    choice.stationCall = q.value(0).toString();
    choice.award = q.value(1).toString();
}

SqlText mrcQuery(const MrcChoice& choice) {
    // The grid's pattern: the typed text and then anything.
    QString pattern = choice.search.trimmed();
    // Example: a search of " K1*" becomes "K1%%" and "W?A" becomes "W_A%", so a call only has to
    // begin with the typed text.
    pattern.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
    pattern += QLatin1Char('%');
    // Only rows whose w is W are selected; the search text and the state go in as bound values
    // rather than into the SQL text.
    QStringList lines{QStringLiteral("SELECT * FROM County"), QStringLiteral("WHERE w = ? and call LIKE ?")};
    QVariantList values{QStringLiteral("W"), pattern};
    if (!choice.stateCode.isEmpty()) {
        lines << QStringLiteral("and sigla = ?");
        values << choice.stateCode;
    }
    // By call; one call's counties keep the grid's order.
    lines << (choice.stateCode.isEmpty() ? QStringLiteral("order by call, state, County")
                                         : QStringLiteral("order by call, County"));
    return {lines.join(QLatin1Char('\n')), values};
}

std::vector<MrcRow> readMrcRows(const MrcChoice& choice, const QString& connection) {
    const SqlText q = mrcQuery(choice);
    core::StaticTable rows(connection);
    rows.setSql(q.sql, q.values);
    rows.open();
    std::vector<MrcRow> out;
    // Each row's eight named fields are read as text into one MrcRow, in the query's order.
    for (rows.first(); !rows.eof(); rows.next()) {
        const auto t = [&](const char* field) { return rows.text(QString::fromLatin1(field)); };
        out.push_back({t("call"), t("data"), t("utc"), t("band"), t("mode"), t("rstr"), t("sigla"), t("county")});
    }
    return out;
}

QString mrcBaseCall(const QString& call) {
    QString base = call;
    const auto removeFirst = [&base](const QString& part) {
        const qsizetype at = base.indexOf(part);
        if (at >= 0) base.remove(at, part.size());
    };
    // Example: K1ABC/P/4 loses /P and then /4, giving K1ABC; K1ABC/W4 keeps /W4 through the /4
    // step, since /4 is not in it, and loses it at the /W4 step. Each part is removed at its first
    // match only.
    removeFirst(QStringLiteral("/P"));
    removeFirst(QStringLiteral("/M"));
    for (char d = '0'; d <= '9'; ++d) {
        removeFirst(QStringLiteral("/") + QLatin1Char(d));
        removeFirst(QStringLiteral("/W") + QLatin1Char(d));
    }
    return base;
}

QStringList mrcDifferingCalls(const QStringList& calls) {
    if (calls.isEmpty()) return {};
    // Each call is tested against the first call's base call by substring, so for base K1ABC the
    // call K1ABC/M passes and K2XYZ is listed.
    const QString base = mrcBaseCall(calls.first());
    QStringList out;
    for (const QString& c : calls)
        if (!c.contains(base)) out << c;
    return out;
}

QString mrcDifferingCallsQuestion(const QString& baseCall, const QStringList& differing) {
    QString list;
    // Each differing call stands on its own line, ended by a carriage return, before the closing
    // question.
    for (const QString& c : differing) list += c + QLatin1Char('\r');
    return QStringLiteral("First call selected is ") + baseCall
           + QStringLiteral("\rIt seems that all calls do not match with your search\rPossible different calls: \r")
           + list + QStringLiteral("Do yoy want to continue?");
}

QString mrcLayoutStatus(const QString& call) {
    // /M is checked first here and /P first in mrcCardStatus, so a call holding both reads Mobile
    // here and /P on the drawn card.
    if (call.contains(QLatin1String("/M"))) return QStringLiteral("Mobile");
    if (call.contains(QLatin1String("/P"))) return QStringLiteral("Portable");
    return QStringLiteral("Fixed");
}

QString mrcCardStatus(const QString& call) {
    if (call.contains(QLatin1String("/P"))) return QStringLiteral("/P");
    if (call.contains(QLatin1String("/M"))) return QStringLiteral("/M");
    return QStringLiteral("Fix.");
}

int mrcCardCount(int qsos) {
    if (qsos <= 0) return 0;
    // Rounds up, then caps: 17 QSOs give (17 + 7) / 8 = 3 cards, and 50 give 7, cut to 5.
    return std::min(kMrcCardsMax, (qsos + kMrcQsosPerCard - 1) / kMrcQsosPerCard);
}

MrcCard mrcCard(const std::vector<MrcRow>& rows, int offset, const QString& stationCall, const QString& award) {
    // The card call comes from the first of all rows, not from rows[offset], so every card of one
    // window carries the same call; a negative offset starts at row 0, and an offset past the end
    // gives a card with no rows.
    MrcCard card{rows.empty() ? QString() : mrcBaseCall(rows.front().call), stationCall, award, {}};
    for (size_t i = static_cast<size_t>(std::max(0, offset)); i < rows.size() && card.rows.size() < kMrcQsosPerCard; ++i)
        card.rows.push_back(rows[i]);
    return card;
}

QImage blankMrcCard() {
    // Two frames, drawn 4 and 8 pixels in from the edges in two blues, so every drawn card shares
    // the same border.
    QImage img(kMrcCardWidth, kMrcCardHeight, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(QColor(0x9C, 0xB4, 0xD8), 2));
    p.drawRect(QRect(4, 4, kMrcCardWidth - 9, kMrcCardHeight - 9));
    p.setPen(QPen(QColor(0xC8, 0xD6, 0xEA), 1));
    p.drawRect(QRect(8, 8, kMrcCardWidth - 17, kMrcCardHeight - 17));
    return img;
}

namespace {

// Text whose top left is at x, y.
void textOut(QPainter& p, int x, int y, const QString& text) {
    // drawText places text on its baseline, so the font's ascent is added to make y the top of the
    // text.
    p.drawText(x, y + QFontMetrics(p.font()).ascent(), text);
}

void setFont(QPainter& p, double points, bool bold = false) {
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(points);
    f.setBold(bold);
    p.setFont(f);
}

// Text in a table cell from x up to right: smaller, half a point at a time, when it
// would run into the next cell.
void cellOut(QPainter& p, int x, int y, int right, const QString& text) {
    const QFont kept = p.font();
    QFont f = kept;
    while (f.pointSizeF() > 5 && QFontMetrics(f).horizontalAdvance(text) > right - x) f.setPointSizeF(f.pointSizeF() - 0.5);
    p.setFont(f);
    textOut(p, x, y, text);
    p.setFont(kept);
}

}  // namespace

QImage drawMrcCard(const MrcCard& card) {
    QImage img = blankMrcCard();
    QPainter p(&img);
    p.setPen(Qt::black);
    setFont(p, 9);
    const QString from = QStringLiteral("FROM ARS _____________________");
    const QString fromTo = from + QStringLiteral("  TO ARS _____________________");
    textOut(p, 22, 16, QStringLiteral("Confirming 2way QSO"));
    textOut(p, 22, 38, fromTo);
    // Where the underscores under each call begin and end, and their line's foot.
    const QFontMetrics small(p.font());
    const QString to = from + QStringLiteral("  TO ARS ");
    // The underscore runs are measured in the 9-point font they are drawn in, from x 22, so their
    // places follow the font rather than fixed pixels.
    const int fromStart = 22 + small.horizontalAdvance(QStringLiteral("FROM ARS "));
    const int fromEnd = 22 + small.horizontalAdvance(from);
    const int toStart = 22 + small.horizontalAdvance(to);
    const int toEnd = 22 + small.horizontalAdvance(fromTo);
    const int underscoresFoot = 38 + small.height();

    // Each call stands on a white strip that covers the whole line of underscores under
    // it, whatever the font, and stops where they end, so that "TO ARS" stays readable.
    // (Written after the blanks, the user's call would run off the card's right edge.)
    setFont(p, 12, true);
    const QFontMetrics fm(p.font());
    for (const auto& [x, start, end, call] :
         {std::tuple{100, fromStart, fromEnd, card.cardCall}, std::tuple{325, toStart, toEnd, card.stationCall}}) {
        // A pixel more on either side for the underscores' own edges (the blanks beside
        // them are wider).
        const int left = std::min(x, start - 1);
        // The strip starts at the call's x or one pixel before the underscores, whichever is
        // further left, ends one pixel past them, and is never shorter than the 12-point call.
        p.fillRect(QRect(left, 32, std::max(0, end + 1 - left), std::max(fm.height(), underscoresFoot - 32)), Qt::white);
        textOut(p, x, 32, call);
    }

    setFont(p, 9);
    p.setBrush(Qt::white);
    // The table box spans y 76 to 261; its row lines are 20 or 21 pixels apart, and seven column
    // lines split it into eight columns.
    p.drawRect(QRect(QPoint(20, 76), QPoint(479, 261)));
    p.setBrush(Qt::NoBrush);
    for (int y : {100, 121, 141, 161, 181, 201, 221, 241}) p.drawLine(22, y, 480, y);
    for (int x : {100, 148, 190, 236, 270, 304, 334}) p.drawLine(x, 77, x, 262);

    textOut(p, 22, 56, QStringLiteral("MARAC# ______ USA-CA# ______ 2nd Time# ______3rd Time ______"));
    // The award number stands on the underscores after "USA-CA#", wherever the font puts them.
    textOut(p, 22 + QFontMetrics(p.font()).horizontalAdvance(QStringLiteral("MARAC# ______ USA-CA# ")), 54, card.award);

    const struct {
        const char* text;
        int x;
    } heads[] = {{"DATE", 24}, {"UTC", 108}, {"MHz", 160}, {"Mode", 198}, {"RST", 242}, {"ST", 310}, {"County", 340}};
    for (const auto& h : heads) textOut(p, h.x, 81, QString::fromLatin1(h.text));
    setFont(p, 7);
    textOut(p, 273, 82, QStringLiteral("I was"));

    setFont(p, 8);
    for (size_t i = 0; i < card.rows.size() && i < static_cast<size_t>(kMrcQsosPerCard); ++i) {
        const MrcRow& r = card.rows[i];
        const int y = mrcCardLineTop(static_cast<int>(i));
        cellOut(p, 24, y, 98, r.data);
        cellOut(p, 108, y, 146, r.utc);
        cellOut(p, 160, y, 188, core::BandaToMhz(r.band));
        cellOut(p, 195, y, 234, r.mode);
        cellOut(p, 242, y, 268, r.rstr);
        // The status cell shows /P, /M or Fix., worked out from the QSO's own call.
        cellOut(p, 275, y, 302, mrcCardStatus(r.call));
        cellOut(p, 310, y, 332, r.sigla);
        cellOut(p, 340, y, 477, core::ProperCase(r.county));
    }

    setFont(p, 9);
    textOut(p, 230, 274, QStringLiteral("Signature _______________________"));
    return img;
}

QString mrcFolder() { return core::programPath(QStringLiteral("MRCs")); }

QString mrcFileCall(const QString& cardCall) {
    QString name = cardCall;
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    return name;
}

QString mrcBitmapName(const QString& cardCall, int n) {
    // Example: K1ABC and 2 give K1ABC_MRC2.bmp.
    return mrcFileCall(cardCall) + QStringLiteral("_MRC") + QString::number(n) + QStringLiteral(".bmp");
}

QString mrcBitmapPath(const QString& cardCall, int n) {
    return core::resolvePath(mrcFolder(), mrcBitmapName(cardCall, n));
}

}  // namespace reports
