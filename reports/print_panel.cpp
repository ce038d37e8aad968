/*
 * Builds the print panel's county SQL and texts. One shared WHERE builder feeds both the ordered
 * SELECT and the COUNT query, so the count line and the grid describe the same rows. The count
 * line's wording and the export file name are chosen from the tab and the status option.
 */
#include "reports/print_panel.h"

#include "connection/database.h"
#include "files/program_folder.h"

#include <QSqlDatabase>

namespace reports {

namespace {

// The WHERE part of the panel's county set and its values.
SqlText countySetCondition(const QString& stateCode, StatusFilter status) {
    QStringList parts;
    QVariantList values;
    // Each filter adds one condition and one bound value in the same order, so the ? marks and the
    // values stay paired.
    if (!stateCode.isEmpty()) {
        parts << QStringLiteral("SIGLA = ?");
        values << stateCode;
    }
    switch (status) {
        case StatusFilter::All: break;
        case StatusFilter::Worked:
            parts << QStringLiteral("w = ?");
            values << QStringLiteral("W");
            break;
        case StatusFilter::Confirmed:
            parts << QStringLiteral("w LIKE ?");
            values << QStringLiteral("C");
            break;
        case StatusFilter::NotConfirmed:
            parts << QStringLiteral("w <> ?");
            values << QStringLiteral("C");
            break;
    }
    // With no state and All, both the condition and the values are empty; a state of TX with
    // Worked gives "WHERE SIGLA = ?", then "and w = ?" on the next line, bound to TX and W.
    return {parts.isEmpty() ? QString() : QStringLiteral("WHERE ") + parts.join(QStringLiteral("\nand ")), values};
}

}  // namespace

SqlText countySetQuery(const QString& stateCode, StatusFilter status, bool modifyPanel) {
    SqlText c = countySetCondition(stateCode, status);
    QStringList lines{QStringLiteral("SELECT * FROM County")};
    if (!c.sql.isEmpty()) lines << c.sql;
    // Only the all-states tab, when the modify panel is not the one showing, sorts by state before
    // county.
    lines << (stateCode.isEmpty() && !modifyPanel ? QStringLiteral("order by state, County")
                                                  : QStringLiteral("order by County"));
    return {lines.join(QLatin1Char('\n')), c.values};
}

int countySetCount(const QString& connection, const QString& stateCode, StatusFilter status) {
    const SqlText c = countySetCondition(stateCode, status);
    // The space after County lets an empty condition leave a plain count of every county.
    return core::queryValue(QSqlDatabase::database(connection, false),
                            QStringLiteral("SELECT COUNT(*) FROM County ") + c.sql, c.values)
        .toInt();
}

QString countLineText(bool allStatesPage, const QString& stateCaption, StatusFilter status, int n) {
    const QString count = QString::number(n);
    // Each status returns inside this switch, so the state tab's texts come only from the second
    // switch; the final empty string covers any value outside the four options.
    if (allStatesPage) {
        switch (status) {
            case StatusFilter::All: return QStringLiteral("All Counties: ") + count;
            case StatusFilter::Worked: return QStringLiteral("All Counties worked: ") + count;
            case StatusFilter::Confirmed: return QStringLiteral("All Counties confirmed: ") + count;
            case StatusFilter::NotConfirmed: return QStringLiteral("All Counties not confirmed: ") + count;
        }
    }
    switch (status) {
        case StatusFilter::All:
            return QStringLiteral("All Counties in: ") + stateCaption + QStringLiteral(": ") + count;
        case StatusFilter::Worked:
            return QStringLiteral("Counties worked in ") + stateCaption + QStringLiteral(": ") + count;
        case StatusFilter::Confirmed:
            return QStringLiteral("Counties confirmed in ") + stateCaption + QStringLiteral(": ") + count;
        case StatusFilter::NotConfirmed:
            return QStringLiteral("Counties not confirmed in ") + stateCaption + QStringLiteral(": ") + count;
    }
    return {};
}

QString exportFileName(const ReportChoice& choice) {
    // Example: the call K1ABC/4 on the all-states tab with Confirmed gives Cty_K1ABC_4_Conf.TXT.
    QString name = choice.allStatesPage() ? QStringLiteral("Cty_") + choice.station.call
                                          : choice.station.call + choice.stateCaption;
    switch (choice.status) {
        case StatusFilter::All: break;
        case StatusFilter::Confirmed: name += QStringLiteral("_Conf"); break;
        case StatusFilter::Worked: name += QStringLiteral("_Work"); break;
        case StatusFilter::NotConfirmed: name += QStringLiteral("_NConf"); break;
    }
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0)) c = QLatin1Char('_');
    return name + QStringLiteral(".TXT");
}

QString exportFolder() { return core::programPath(QStringLiteral("FILETXT")); }

QString exportFilePath(const ReportChoice& choice) { return core::resolvePath(exportFolder(), exportFileName(choice)); }

}  // namespace reports
