// Turns the user's guide, written in Markdown, into the PDF that Help opens:
//   makeguide <guide.md> <output.pdf>
// Pictures are found beside the guide; every chapter (a level-one heading) starts a new page.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <cstdio>

namespace {

constexpr int kResolution = 300;      // dots per inch of the PDF's layout
constexpr qreal kScreenDpi = 96;       // pictures are screen shots, sized in screen pixels
constexpr qreal kPictureInches = 6.2;  // widest picture on the page

int fail(const QString& message) {
    std::fprintf(stderr, "makeguide: %s\n", qPrintable(message));
    return 1;
}

// A chapter begins on a new page; the guide's title page is the first chapter.
void breakPagesBeforeChapters(QTextDocument& doc) {
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1) continue;
        if (first) {
            first = false;
            continue;
        }
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(format);
    }
}

// Pictures are printed at the screen's size but never wider than the text (the layout scales
// screen pixels to the PDF's resolution). Returns the names of pictures that could not be read.
QStringList sizePictures(QTextDocument& doc, const QString& folder) {
    QStringList missing;
    const qreal widest = kPictureInches * kScreenDpi;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QString file = QDir(folder).absoluteFilePath(image.name());
            const QImage picture(file);
            if (picture.isNull()) {
                missing << image.name();
                continue;
            }
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            qreal width = picture.width();
            qreal height = picture.height();
            if (width > widest) {
                height *= widest / width;
                width = widest;
            }
            image.setWidth(width);
            image.setHeight(height);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
    return missing;
}

// Tables get single thin rules and some room around the text.
void styleTables(QTextDocument& doc) {
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) continue;
        QTextTableFormat format = table->format();
        format.setBorderCollapse(true);
        format.setBorder(1);
        format.setBorderBrush(QColor(0x80, 0x80, 0x80));
        format.setCellSpacing(0);
        format.setCellPadding(4);
        table->setFormat(format);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: makeguide <guide.md> <output.pdf>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return fail(QStringLiteral("cannot read ") + source);
    const QString markdown = QString::fromUtf8(in.readAll());

    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    font.setStyleStrategy(QFont::PreferNoShaping);  // no ligatures: the PDF's text stays searchable
    doc.setDefaultFont(font);
    doc.setMarkdown(markdown);
    const QStringList missing = sizePictures(doc, QFileInfo(source).absolutePath());
    if (!missing.isEmpty()) return fail(QStringLiteral("cannot read the pictures ") + missing.join(QStringLiteral(", ")));
    breakPagesBeforeChapters(doc);
    styleTables(doc);

    // The page's margins and its page numbers are the document's own when it is printed.
    // Written beside the target and renamed, so that a failed run leaves no half-written guide.
    const QString partial = output + QStringLiteral(".part");
    {
        QPdfWriter pdf(partial);
        pdf.setResolution(kResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
        pdf.setTitle(QStringLiteral("Vozaza Rozazar - User's Guide"));
        pdf.setCreator(QStringLiteral("Vozaza Rozazar"));
        doc.print(&pdf);
    }
    if (!QFileInfo(partial).isFile() || QFileInfo(partial).size() == 0)
        return fail(QStringLiteral("cannot write ") + partial);
    QFile::remove(output);
    if (!QFile::rename(partial, output)) return fail(QStringLiteral("cannot write ") + output);
    return 0;
}
