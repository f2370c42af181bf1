#pragma once

// Agreement HTML from the backend or from an imported file, shown and
// edited with Qt's rich-text engine: it runs no scripts, opens no links and
// loads pictures only from secure addresses (https, or this machine while
// the backend is on it), fetched in the background; any other picture,
// style sheet or resource is never requested.

#include <QStringList>
#include <QTextBrowser>
#include <QTextEdit>
#include <QWidget>

class QComboBox;
class QFontComboBox;
class QToolButton;
class QScrollArea;

namespace nuvela {

// What both the view and the editor ask of the network, for checks.
class SafeImageLoader {
public:
    explicit SafeImageLoader(QTextDocument *document, QObject *context) : m_document(document), m_context(context) { }
    QVariant load(int type, const QUrl &url);
    const QStringList &requested() const { return m_requested; }
    const QStringList &refused() const { return m_refused; }

private:
    QTextDocument *m_document;
    QObject *m_context;
    QStringList m_requested;
    QStringList m_refused;
};

// Read-only: right to left, no document margin, 15-pixel text with a line
// height of 1.5 and 8 pixels under each paragraph.
class SafeHtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit SafeHtmlView(QWidget *parent = nullptr);
    void showHtml(const QString &html);
    const SafeImageLoader &images() const { return m_images; }
    QVariant loadResource(int type, const QUrl &name) override;

private:
    SafeImageLoader m_images;
};

class SafeTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit SafeTextEdit(QWidget *parent = nullptr);
    const SafeImageLoader &images() const { return m_images; }
    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void insertFromMimeData(const QMimeData *source) override;

private:
    SafeImageLoader m_images;
};

// The agreement editor: a toolbar that scrolls sideways (paragraph styles;
// font and size; bold, italic, underline, clear formatting, strikethrough,
// superscript, subscript; text and highlight colour; bulleted and numbered
// lists; direction and line height; link, picture, table, horizontal line;
// full screen, undo, redo, help) over the editable text, which is right to
// left, right-aligned, with a line height of 1.8. No raw-code view.
class RichHtmlEditor : public QWidget {
    Q_OBJECT
public:
    explicit RichHtmlEditor(const QString &html, QWidget *parent = nullptr);

    // The content as HTML: what stands inside the document's body.
    QString html() const;
    SafeTextEdit *textEdit() const { return m_edit; }
    QWidget *toolbar() const { return m_toolbar; }
    bool isFullScreen() const { return m_fullScreen; }

    // The HTML inside the <body> element of Qt's whole-document HTML.
    static QString bodyOf(const QString &documentHtml);

Q_SIGNALS:
    void contentChanged(const QString &html);
    void ready();
    void fullScreenChanged(bool on);

private:
    void buildToolbar();
    QToolButton *tool(const QString &text, const QString &tip, const QString &name, bool checkable = false);
    void mergeChar(const QTextCharFormat &format);
    void mergeBlock(const QTextBlockFormat &format);
    void setParagraphStyle(int index);
    void makeRightToLeft();
    void askLink();
    void askPicture();
    void showHelp();

    SafeTextEdit *m_edit = nullptr;
    QWidget *m_toolbar = nullptr;
    QComboBox *m_style = nullptr;
    QFontComboBox *m_font = nullptr;
    QComboBox *m_size = nullptr;
    bool m_fullScreen = false;
};

} // namespace nuvela
