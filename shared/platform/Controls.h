// The window toolkit every program draws on: windows, text boxes, buttons, labels and
// pictures with the event rules the windows are written against.
//
// - Change runs at once, nested inside whatever set the text (typing or the program);
//   setting the text a box already holds raises nothing.
// - KeyPress comes before the character reaches the box, with a code the handler may
//   replace (0 swallows). Enter is 13, Backspace 8, SPACE 32, Ctrl+letter 1..26; keys
//   that type nothing (Tab, Delete, arrows) raise none.
// - GotFocus runs after the step that moved the focus has ended (it is queued), and a
//   window merely becoming active again does not raise it.
// - Enter presses the focused command button; in a window with a default button, Enter
//   anywhere else presses that button and no box sees it.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace platform {

class CommandButton;

// Left, top, width and height in twips, turned into pixels.
void placeTwips(QWidget* w, int left, int top, int width, int height);
void placePixels(QWidget* w, int left, int top, int width, int height);
void setBackColor(QWidget* w, quint32 bgr);
void setForeColor(QWidget* w, quint32 bgr);
// After a window took its back colour: its boxes and buttons keep the default colours of
// their kind, as controls do not take the window's colour.
void keepDefaultControlColors(QWidget* window);

// Moves the focus to w; its GotFocus follows once the current step has ended.
void setFocus(QWidget* w);
// Sends a Tab keystroke: once the current step has ended the focus moves to the next
// control in tab order of the window that has the focus then.
void sendTab();
// Runs queued steps (GotFocus, Tab keystrokes) now; for tests and for long steps.
void settle();

// A top-level window of the suite.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    void setCaption(const QString& caption) { setWindowTitle(caption); }
    // Outer size of the window in twips, as a window designer gives it.
    void setTwipsFrame(int left, int top, int width, int height);
    // Place and size of the client area in twips, for layouts that give the inside of the
    // window (its controls reach to the given height).
    void setTwipsClient(int left, int top, int width, int height);
    void setBackColor(quint32 bgr);

    // A disabled window takes no input (clicks, keys, access keys, closing) but keeps its
    // look; Qt's own disabling would grey every control in it.
    void setFormEnabled(bool enabled);
    bool formEnabled() const { return m_formEnabled; }

    void setDefaultButton(CommandButton* b) { m_default = b; }
    CommandButton* defaultButton() const;

    // Show without waiting (nothing is modal), on top and active.
    void showForm();
    void showMaximizedForm();
    // Repaint now, before the step goes on.
    void refreshNow();

    // Click on the bare window.
    std::function<void()> onClick;
    // Closing through the title bar. Without a handler the window just hides.
    std::function<void()> onCloseRequest;

    // The control that last received a GotFocus in this window.
    QPointer<QWidget> lastFocusArrival;

    void moveFocus(bool next) { focusNextPrevChild(next); }

protected:
    // A disabled window that the window manager brings to the front (a click on it) hands the
    // front back to the window that was active before, as a disabled window takes no input.
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QPointer<CommandButton> m_default;
    bool m_formEnabled = true;
};

// Raises GotFocus for a control under the rules above.
void attachGotFocus(QWidget* w, std::function<void()>* handler);

class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    std::function<void()> onChange;
    std::function<void(int& key)> onKeyPress;
    std::function<void()> onGotFocus;

    // A filtered box takes text only through its key rule: no input method, paste by
    // mouse, drag and drop or context menu.
    void setFiltered(bool filtered);
    void setBackColor(quint32 bgr);
    void setForeColor(quint32 bgr);
    quint32 backColor() const { return m_back; }
    void setFontSpec(const QString& family, double points, bool bold = false);
    // Narrows the box's font just enough that any number of `digits` digits shows whole
    // inside the frame, each digit as wide as the others. The substitute fonts have wider
    // digits than the ones the layouts were drawn with; a number too wide for the box is
    // scrolled, its first digit under the frame. Call once the box has its size and font.
    void fitDigits(int digits);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    bool m_filtered = false;
    quint32 m_back = 0x00FFFFFF;
};

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

    std::function<void()> onClick;
    std::function<void()> onGotFocus;

    void setFontSpec(const QString& family, double points, bool bold = false);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
};

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString& caption = QString(), QWidget* parent = nullptr);

    std::function<void()> onClick;

    // "&" marks the access key; "&&" is a plain ampersand.
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setBackColor(quint32 bgr);
    void setForeColor(quint32 bgr);
    void setFontSpec(const QString& family, double points, bool bold = false);
    // The control that the access key focuses (the next one in tab order).
    void setFocusTarget(QWidget* w);
    // Lines of a wrapped caption one em (the font's size) apart, as the fonts the layouts
    // were drawn with set them; the fonts here set them further apart, so that a box made
    // to hold so many lines would cut the last one.
    void setLinesOneEmApart(bool on);

protected:
    // A click on a label belongs to the label, never to the window under it.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_caption;
    bool m_linesOneEm = false;
};

// A red or plain frame behind a command button: a label a little larger than the button.
class ButtonFrame : public QLabel {
    Q_OBJECT
public:
    ButtonFrame(CommandButton* button, int margin, QWidget* parent);
    void setColor(quint32 bgr);
    void follow(); // after the button moved or resized

private:
    QPointer<CommandButton> m_button;
    int m_margin;
};

// A picture at a position that may carry fractions of a pixel. The picture is decoded when
// it is first painted, and a hidden window gives back the decoded pixels (see Form).
class Picture : public QLabel {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent = nullptr);
    void setPicture(const QString& resource);
    const QString& pictureName() const { return m_resource; }
    bool isDecoded() const { return !m_decoded.isNull(); }
    void releasePicture() { m_decoded = QPixmap(); }
    void setPictureSize(int width, int height);
    void moveTo(double left, double top);
    double leftF() const { return m_left; }
    double topF() const { return m_top; }
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    double m_left = 0, m_top = 0;
    QString m_resource;
    QPixmap m_decoded;
};

// A window that can be unloaded: the next get() creates it afresh.
template <class T>
class FormSlot {
public:
    T* get()
    {
        if (!m_form)
            m_form = new T();
        return m_form;
    }
    bool loaded() const { return !m_form.isNull(); }
    void unload()
    {
        if (m_form) {
            m_form->hide();
            m_form->deleteLater();
            m_form = nullptr;
        }
    }

private:
    QPointer<T> m_form;
};

} // namespace platform
