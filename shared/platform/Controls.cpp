#include "Controls.h"
#include "Vb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QFontInfo>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform {

void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

void placePixels(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(left, top, width, height);
}

void setBackColor(QWidget* w, quint32 bgr)
{
    QPalette p = w->palette();
    const QColor c = vbColor(bgr);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setForeColor(QWidget* w, quint32 bgr)
{
    QPalette p = w->palette();
    const QColor c = vbColor(bgr);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

void keepDefaultControlColors(QWidget* window)
{
    QPalette p = window->palette();
    const QPalette defaults = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Text, QPalette::Button, QPalette::ButtonText})
        p.setColor(role, defaults.color(role));
    window->setPalette(p);
}

void setFocus(QWidget* w)
{
    if (w)
        w->setFocus(Qt::OtherFocusReason);
}

void sendTab()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            QWidget* f = QApplication::focusWidget();
            if (!f)
                return;
            if (auto* form = qobject_cast<Form*>(f->window()))
                form->moveFocus(true);
        },
        Qt::QueuedConnection);
}

void settle()
{
    // Queued steps may queue more (a Tab whose arrival raises GotFocus); run them all.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ---------------------------------------------------------------- GotFocus

namespace {

class GotFocusFilter : public QObject {
public:
    GotFocusFilter(QWidget* w, std::function<void()>* handler)
        : QObject(w), m_widget(w), m_handler(handler)
    {
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_widget && e->type() == QEvent::FocusIn) {
            auto* fe = static_cast<QFocusEvent*>(e);
            auto* form = qobject_cast<Form*>(m_widget->window());
            const bool reactivation = fe->reason() == Qt::ActiveWindowFocusReason
                                      && form && form->lastFocusArrival == m_widget;
            if (!reactivation && fe->reason() != Qt::PopupFocusReason) {
                if (form)
                    form->lastFocusArrival = m_widget;
                QPointer<QWidget> target = m_widget;
                std::function<void()>* handler = m_handler;
                QMetaObject::invokeMethod(
                    m_widget,
                    [target, handler] {
                        if (target && *handler)
                            (*handler)();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()>* m_handler;
};

} // namespace

void attachGotFocus(QWidget* w, std::function<void()>* handler)
{
    w->installEventFilter(new GotFocusFilter(w, handler));
}

// ---------------------------------------------------------------- Form

namespace {

// Swallows the input meant for any control of a disabled window.
class InputBlocker : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        if (!o->isWidgetType())
            return false;
        auto* form = qobject_cast<Form*>(static_cast<QWidget*>(o)->window());
        return form && !form->formEnabled();
    }
};

} // namespace

void Form::setFormEnabled(bool enabled)
{
    static InputBlocker* blocker = nullptr;
    if (!blocker) {
        blocker = new InputBlocker(qApp);
        qApp->installEventFilter(blocker);
    }
    m_formEnabled = enabled;
}

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A disabled window takes no input but looks as it did: its controls are not greyed.
    QPalette p = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        p.setColor(QPalette::Disabled, r, p.color(QPalette::Active, r));
    }
    setPalette(p);
}

void Form::setTwipsFrame(int left, int top, int width, int height)
{
    // The designer's size is the outer frame; the client area is the frame less the
    // borders and the title bar of the classic window style.
    constexpr int border = 4, titleBar = 19;
    move(twips(left), twips(top));
    resize(qMax(1, twips(width) - 2 * border), qMax(1, twips(height) - 2 * border - titleBar));
}

void Form::setTwipsClient(int left, int top, int width, int height)
{
    // For a window, setGeometry places the inside, without the frame.
    setGeometry(twips(left), twips(top), qMax(1, twips(width)), qMax(1, twips(height)));
}

void Form::setBackColor(quint32 bgr)
{
    // Only the window's own ground: its buttons and boxes keep their standard faces.
    QPalette p = palette();
    p.setColor(QPalette::Window, vbColor(bgr));
    setPalette(p);
    setAutoFillBackground(true);
}

CommandButton* Form::defaultButton() const
{
    CommandButton* b = m_default;
    if (b && b->isVisible() && b->isEnabled())
        return b;
    return nullptr;
}

void Form::showForm()
{
    show();
    raise();
    activateWindow();
    // A platform may keep a hidden window as its focus window; shown again, it then
    // reports no activation, and the widgets would never learn that the window is active.
    if (QGuiApplication::focusWindow() == windowHandle() && QApplication::activeWindow() != this)
        QApplication::setActiveWindow(this);
}

void Form::showMaximizedForm()
{
    // Without a window manager a maximised state alone changes nothing: size it ourselves.
    if (QScreen* sc = screen())
        setGeometry(sc->availableGeometry());
    showMaximized();
    raise();
    activateWindow();
}

void Form::refreshNow() { repaint(); }

bool Form::event(QEvent* e)
{
    // The window that last took the front while it could take input.
    static QPointer<Form> lastActive;
    if (e->type() == QEvent::WindowActivate) {
        if (isEnabled() && m_formEnabled) {
            lastActive = this;
        } else if (lastActive && lastActive != this && lastActive->isVisible()) {
            QPointer<Form> back = lastActive;
            QMetaObject::invokeMethod(
                this,
                [back] {
                    if (back && back->isVisible()) {
                        back->raise();
                        back->activateWindow();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    if (e->type() == QEvent::Hide && !e->spontaneous() && isWindow()) {
        // A hidden window gives back its native window and the pixels of its contents (a
        // whole screen of them for a maximised one) and of its pictures; shown again, it
        // makes them anew.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isHidden())
                    return;
                if (testAttribute(Qt::WA_WState_Created))
                    destroy(true, true);
                for (Picture* picture : findChildren<Picture*>())
                    picture->releasePicture();
            },
            Qt::QueuedConnection);
    }
    return QWidget::event(e);
}

void Form::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && onClick)
        onClick();
    QWidget::mousePressEvent(e);
}

void Form::closeEvent(QCloseEvent* e)
{
    if (!m_formEnabled) {
        e->ignore();
        return;
    }
    if (onCloseRequest) {
        e->ignore();
        onCloseRequest();
        return;
    }
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (onChange)
            onChange();
    });
    attachGotFocus(this, &onGotFocus);
    setFrame(true);
    // A box is white until it is given a colour, whatever the colour of its window.
    QPalette p = palette();
    p.setColor(QPalette::Base, vbColor(m_back));
    setPalette(p);
}

void TextBox::setFiltered(bool filtered)
{
    m_filtered = filtered;
    setAttribute(Qt::WA_InputMethodEnabled, !filtered);
    setContextMenuPolicy(filtered ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    setAcceptDrops(!filtered);
    setDragEnabled(false);
}

void TextBox::setBackColor(quint32 bgr)
{
    m_back = bgr;
    platform::setBackColor(this, bgr);
}

void TextBox::setForeColor(quint32 bgr) { platform::setForeColor(this, bgr); }

void TextBox::setFontSpec(const QString& family, double points, bool bold)
{
    setFont(vbFont(family, points, bold));
}

void TextBox::fitDigits(int digits)
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // The line edit keeps two pixels inside its contents on each side. A text that leaves
    // no pixel for the cursor there is scrolled to show the cursor, and its first glyph
    // goes under the frame.
    const int room = contents.width() - 4 - textMargins().left() - textMargins().right();
    QFont f = font();
    for (int stretch = 100; stretch > 50; --stretch) {
        f.setStretch(stretch);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        // Each digit on a whole pixel, so that the same digit looks the same in every place.
        qreal advance = 0;
        for (char d = '0'; d <= '9'; ++d)
            advance = std::max(advance, QFontMetricsF(f).horizontalAdvance(QChar::fromLatin1(d)));
        f.setLetterSpacing(QFont::AbsoluteSpacing, std::ceil(advance) - advance);
        if (digits * int(std::ceil(advance)) + 1 <= room)
            break;
    }
    setFont(f);
}

void TextBox::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (auto* form = qobject_cast<Form*>(window())) {
            if (CommandButton* def = form->defaultButton()) {
                def->click();
                return;
            }
        }
        int code = 13;
        if (onKeyPress)
            onKeyPress(code);
        return; // a single-line box never takes a line break
    }

    int code = 0;
    if (key == Qt::Key_Backspace) {
        code = 8;
    } else if (key == Qt::Key_Escape) {
        code = 27;
    } else if ((e->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        code = key - Qt::Key_A + 1;
    } else if (!e->text().isEmpty() && e->text().at(0).unicode() >= 32 && e->text().at(0).unicode() != 127) {
        code = e->text().at(0).unicode();
    }
    if (code == 0) {
        // Keys that type nothing (arrows, Delete, Home...) go to the box as they are.
        if (m_filtered && (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)
                           || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)))
            return; // Shift+Insert and friends would bring text past the key rule
        QLineEdit::keyPressEvent(e);
        return;
    }

    const int typed = code;
    if (onKeyPress)
        onKeyPress(code);
    if (code == 0)
        return;
    if (code == typed) {
        QLineEdit::keyPressEvent(e);
    } else if (code == 8) {
        backspace();
    } else if (code >= 32) {
        insert(QString(QChar(char16_t(code))));
    }
}

void TextBox::mousePressEvent(QMouseEvent* e)
{
    if (m_filtered && e->button() == Qt::MiddleButton)
        return; // the X selection would paste past the key rule
    QLineEdit::mousePressEvent(e);
}

void TextBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_filtered && e->button() == Qt::MiddleButton)
        return;
    QLineEdit::mouseReleaseEvent(e);
}

void TextBox::inputMethodEvent(QInputMethodEvent* e)
{
    if (m_filtered) {
        e->ignore();
        return;
    }
    QLineEdit::inputMethodEvent(e);
}

// ---------------------------------------------------------------- CommandButton

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    connect(this, &QPushButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
    attachGotFocus(this, &onGotFocus);
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    // A button keeps the button face of the system, not the colour of its window.
    QPalette p = palette();
    p.setColor(QPalette::Button, QApplication::palette().color(QPalette::Button));
    setPalette(p);
}

void CommandButton::setFontSpec(const QString& family, double points, bool bold)
{
    setFont(vbFont(family, points, bold));
}

void CommandButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

bool CommandButton::event(QEvent* e)
{
    // The access key presses the button at once, as a click does.
    if (e->type() == QEvent::Shortcut) {
        if (isEnabled() && isVisible())
            click();
        return true;
    }
    return QPushButton::event(e);
}

// ---------------------------------------------------------------- Label

namespace {
QString withoutAccessMarks(const QString& caption)
{
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
        }
        out.append(caption[i]);
    }
    return out;
}
} // namespace

Label::Label(const QString& caption, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setCaption(caption);
}

void Label::setCaption(const QString& caption)
{
    m_caption = caption;
    setText(buddy() ? caption : withoutAccessMarks(caption));
}

void Label::setBackColor(quint32 bgr) { platform::setBackColor(this, bgr); }
void Label::setForeColor(quint32 bgr) { platform::setForeColor(this, bgr); }

void Label::setFontSpec(const QString& family, double points, bool bold)
{
    setFont(vbFont(family, points, bold));
}

void Label::setFocusTarget(QWidget* w)
{
    setBuddy(w);
    setCaption(m_caption);
}

void Label::setLinesOneEmApart(bool on)
{
    m_linesOneEm = on;
    update();
}

void Label::paintEvent(QPaintEvent* e)
{
    if (!m_linesOneEm) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    // With a focus target the caption keeps its access mark, shown as the style shows it.
    QString shown = text();
    QList<QTextLayout::FormatRange> marks;
    if (buddy()) {
        shown = withoutAccessMarks(text());
        const int at = text().indexOf(QRegularExpression(QStringLiteral("&[^&]")));
        if (at >= 0 && style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)) {
            QTextLayout::FormatRange mark;
            mark.start = int(withoutAccessMarks(text().left(at)).size());
            mark.length = 1;
            mark.format.setFontUnderline(true);
            marks << mark;
        }
    }
    QTextLayout layout(shown, font());
    layout.setTextOption(option);
    layout.setFormats(marks);
    const qreal em = QFontInfo(font()).pixelSize();
    qreal top = 0, height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, top));
        height = top + line.height();
        top += em;
    }
    layout.endLayout();
    qreal offset = 0;
    if (alignment() & Qt::AlignBottom)
        offset = box.height() - height;
    else if (alignment() & Qt::AlignVCenter)
        offset = (box.height() - height) / 2;
    p.setPen(palette().color(foregroundRole()));
    layout.draw(&p, QPointF(box.left(), box.top() + offset));
}

void Label::mousePressEvent(QMouseEvent* e)
{
    QLabel::mousePressEvent(e);
    e->accept();
}

void Label::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
        onClick();
    QLabel::mouseReleaseEvent(e);
}

// ---------------------------------------------------------------- ButtonFrame

ButtonFrame::ButtonFrame(CommandButton* button, int margin, QWidget* parent)
    : QLabel(parent), m_button(button), m_margin(margin)
{
    setAutoFillBackground(true);
    follow();
    lower();
}

void ButtonFrame::setColor(quint32 bgr) { platform::setBackColor(this, bgr); }

void ButtonFrame::follow()
{
    if (!m_button)
        return;
    setGeometry(m_button->geometry().adjusted(-m_margin, -m_margin, m_margin, m_margin));
    lower();
}

// ---------------------------------------------------------------- Picture

Picture::Picture(QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
    setFocusPolicy(Qt::NoFocus);
}

void Picture::setPicture(const QString& resource)
{
    m_resource = resource;
    m_decoded = QPixmap();
    update();
}

void Picture::setPictureSize(int width, int height) { resize(width, height); }

void Picture::moveTo(double left, double top)
{
    m_left = left;
    m_top = top;
    // Saturate so that a runaway position can never overflow a pixel coordinate.
    auto px = [](double v) {
        if (!std::isfinite(v))
            return 0;
        constexpr double limit = 1000000.0;
        return int(std::lround(std::clamp(v, -limit, limit)));
    };
    move(px(left), px(top));
}

void Picture::paintEvent(QPaintEvent* e)
{
    // Decoded past the pixmap cache, so that giving the pixels back frees them.
    if (m_decoded.isNull() && !m_resource.isEmpty())
        m_decoded = QPixmap::fromImage(QImage(m_resource));
    if (m_decoded.isNull()) {
        QLabel::paintEvent(e);
        return;
    }
    // A picture keeps its colours in a disabled window (the title window under the screens).
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), m_decoded);
}

void Picture::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && onClick)
        onClick();
    QLabel::mouseReleaseEvent(e);
}

} // namespace platform
