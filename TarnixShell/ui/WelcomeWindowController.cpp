/*
 * Builds the window that leads through signing in, choosing models, installing the runtime and
 * serving, and keeps its widgets in step with a WelcomeView. The view decides the texts and what
 * is shown or enabled; the widgets pass clicks and edits on to it, and its changed signal leads to
 * render(), which reads the state back into them. The window is built at the first show() and
 * reused after that. build() must make the view before the sections, which connect to it, and the
 * sections before the first render(), which uses their widgets without checking for null. The
 * model menu is filled apart from this, whenever it is about to open.
 */
#include "ui/WelcomeWindowController.h"

#include "core/account/AppState.h"
#include "ui/Brand.h"
#include "ui/BrandMark.h"
#include "ui/FlowChips.h"
#include "ui/FormStyle.h"
#include "ui/ScreenFit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int headerPadding = 24;
constexpr int headerSpacing = 16;
constexpr int markSize = 44;
constexpr int contentSpacing = 18;
constexpr int contentPadding = 24;
constexpr int footerPadding = 20;
constexpr int footerSpacing = 12;
constexpr int stepSpacing = 14;
constexpr int badgeSize = 26;
constexpr int spinnerSize = 14;
constexpr double dimmedOpacity = 0.22;
constexpr int spinnerFrameMs = 80;
// The widest the texts grow in a stretched window; narrower windows wrap them sooner.
constexpr int headerTextWidth = 520 - 2 * headerPadding - markSize - headerSpacing;
// Room for the vertical scroll bar, which build() keeps on screen at all times. The text column is
// then 520 - 48 - 20 = 452 pixels, and a step's texts get 452 - 26 - 14 = 412 beside the badge.
constexpr int scrollBarAllowance = 20;
constexpr int contentTextWidth = 520 - 2 * contentPadding - scrollBarAllowance;
constexpr int stepTextWidth = contentTextWidth - badgeSize - stepSpacing;

// Read from the application palette at each call, so painted parts follow a theme change at their
// next paint. A style sheet built from it keeps the colour of the moment it was built.
QColor secondaryColour() {
    QColor colour = QApplication::palette().color(QPalette::WindowText);
    colour.setAlphaF(0.6);
    return colour;
}

// Scales from the application's font, not the widget's own, so a second call replaces the first:
// 0.82 and then 0.93 gives 0.93 of the base size. A font set in pixels reports a point size of -1;
// its size is then left alone and just the weight is applied. Leaving out `bold` also clears a
// bold set earlier.
void setPointScale(QWidget* widget, double scale, bool bold = false) {
    QFont font = widget->font();
    const double base = QApplication::font().pointSizeF();
    if (base > 0) font.setPointSizeF(base * scale);
    font.setBold(bold);
    widget->setFont(font);
}

QLabel* textLabel(const QString& text, FormStyle::Text style, double scale, QWidget* parent) {
    QLabel* label = FormStyle::label(text, style, parent);
    setPointScale(label, scale);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// A plain-shadowed frame line is drawn in the palette's WindowText colour, so fading that role is
// what makes the line faint.
QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    QColor colour = QApplication::palette().color(QPalette::WindowText);
    colour.setAlphaF(0.15);
    palette.setColor(QPalette::WindowText, colour);
    line->setPalette(palette);
    return line;
}

// The filled, accent-coloured style of the wizard's main buttons.
void makeProminent(QPushButton* button) {
    // The colours are written into the style sheet as text. The translucent ones need HexArgb,
    // since the plain name() drops the alpha and would make the disabled state opaque.
    const QColor accent = Brand::accent();
    QColor faded = secondaryColour();
    faded.setAlphaF(0.15);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                       "border-radius: 7px; padding: 7px 16px; font-weight: 600; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(accent.name(), accent.darker(115).name(), faded.name(QColor::HexArgb),
                 secondaryColour().name(QColor::HexArgb)));
    button->setMinimumHeight(34);
    button->setCursor(Qt::PointingHandCursor);
}

// The style sheet names both button classes because the model menu is a QToolButton and the manage
// link a QPushButton; a selector for one would leave the other unstyled.
void makeLink(QAbstractButton* button) {
    button->setStyleSheet(
        QStringLiteral("QPushButton, QToolButton { border: none; color: %1; "
                       "padding: 0; text-align: left; }"
                       "QPushButton:disabled, QToolButton:disabled { color: %2; }")
            .arg(Brand::accent().name(), secondaryColour().name(QColor::HexArgb)));
    button->setCursor(Qt::PointingHandCursor);
}

// One frame of a small rotating arc.
QPixmap spinnerFrame(int frame, const QColor& colour, qreal ratio) {
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it holds
    // 28 x 28 pixels while the drawing below still works in 14 x 14.
    QPixmap pixmap(QSize(spinnerSize, spinnerSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    // The inset leaves room for the pen, which reaches 1 pixel to each side of the line: the box
    // runs from 1.5 to 12.5, the stroke from 0.5 to 13.5, inside the 14 pixels.
    const QRectF box(1.5, 1.5, spinnerSize - 3, spinnerSize - 3);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negative start
    // turns the arc clockwise by 30 degrees a frame. Twelve frames make a full turn, 960 ms at 80
    // ms each; the 270-degree span leaves a quarter open, which makes the turning visible.
    painter.drawArc(box, -frame * 30 * 16, 270 * 16);
    return pixmap;
}

// A small indeterminate progress indicator that turns only while it is visible.
class Spinner : public QLabel {
public:
    explicit Spinner(QWidget* parent = nullptr)
        : QLabel(parent)
        , m_timer(this) {
        setFixedSize(spinnerSize, spinnerSize);
        m_timer.setInterval(spinnerFrameMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { advance(); });
        // Draws a first frame now, so that the label is not blank until the timer first fires.
        advance();
    }

protected:
    // Qt also sends these events to a child when its parent is shown or hidden, so render() starts
    // and stops the spinner just by switching the area around it.
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }

private:
    // Colour and pixel ratio are read again at each tick, so a new theme or a move to another
    // screen shows up with the next frame.
    void advance() { setPixmap(spinnerFrame(++m_frame, secondaryColour(), devicePixelRatioF())); }
    QTimer m_timer;
    int m_frame = 0;
};

// The numbered circle in front of a step; a check mark once the step is done.
class StepBadge : public QWidget {
public:
    StepBadge(int number, QWidget* parent)
        : QWidget(parent)
        , m_number(number) {
        setFixedSize(badgeSize, badgeSize);
    }
    // Both flags may be set at once; paintEvent() tests done first, so a finished step shows the
    // check mark even while it is active.
    void set(bool done, bool active) {
        m_done = done;
        m_active = active;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = secondaryColour();
        fill.setAlphaF(dimmedOpacity);
        if (m_done)
            fill = Brand::success();
        else if (m_active)
            fill = Brand::accent();
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        if (m_done) {
            // These points are in the badge's own pixels and suit its fixed size of 26; they do
            // not scale with badgeSize and must be moved by hand if that changes.
            QPainterPath check;
            check.moveTo(8.0, 13.5);
            check.lineTo(11.5, 17.0);
            check.lineTo(18.5, 9.5);
            painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(check);
            return;
        }
        QFont font = painter.font();
        // In pixels, unlike the other texts, because the circle around the number has a fixed
        // pixel size and would not grow with a larger application font.
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(m_active ? QColor(Qt::white) : secondaryColour());
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_done = false;
    bool m_active = false;
};

// Drawn on a 32-pixel canvas around the centre (16, 16), with arms reaching 6 pixels each way. The
// colour is fixed in the pixmap, so another colour needs a new icon.
QIcon plusCircleIcon(const QColor& colour) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.5));
    painter.drawEllipse(QRectF(3, 3, 26, 26));
    painter.drawLine(QPointF(16, 10), QPointF(16, 22));
    painter.drawLine(QPointF(10, 16), QPointF(22, 16));
    return QIcon(pixmap);
}

// Its wrapped texts take the column's whole width, the width their height is measured for;
// buttons keep their own width through addLeft().
QWidget* column(int spacing, QWidget* parent = nullptr) {
    // The layout is a QVBoxLayout, which the static_casts in addLeft(), build() and nameBlock()
    // rely on. Margins are zero so that nested columns line up; build() sets its own on the
    // outermost one.
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

void addLeft(QWidget* column, QWidget* widget) {
    // The cast holds for widgets made by column(), not for those from row(), whose layout is
    // horizontal. The alignment keeps a button at its own width instead of stretching it across
    // the column.
    static_cast<QVBoxLayout*>(column->layout())->addWidget(widget, 0, Qt::AlignLeft);
}

// A wrapped label as wide as `width` where there is room: the row around it, not the label,
// stops at that width, since a layout measures a label's height at the width it offers.
QHBoxLayout* bounded(QLabel* label, int width) {
    label->setMaximumWidth(width);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    // The label's stretch factor of 1 goes before the spacer's 0: extra width goes to the label
    // until it reaches its maximum, and the rest to the spacer. header() and stepRow() bound their
    // text columns in the same way. The returned layout has no parent yet, so the caller must add
    // it to one.
    line->addWidget(label, 1);
    line->addStretch();
    return line;
}

// The horizontal counterpart of column(). Its QHBoxLayout is what footer() casts to, and its
// children are centred on the row's height, so a small spinner sits level with the text beside it.
QWidget* row(int spacing, QWidget* parent = nullptr) {
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return widget;
}

QLabel* errorLabel(QWidget* parent) {
    QLabel* label = textLabel({}, FormStyle::Text::error, 0.82, parent);
    // Caps the label at three lines plus 2 pixels, so a long message is cut off instead of pushing
    // the steps below it down. It is measured after textLabel() has set the smaller font, whose
    // line height it needs.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 3 + 2);
    return label;
}

// Return in the name field submits the name and never reaches the footer's default button.
class ReturnFilter : public QObject {
public:
    ReturnFilter(std::function<void()> onReturn, QObject* parent)
        : QObject(parent)
        , m_onReturn(std::move(onReturn)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Key_Return is the main key, Key_Enter the one on the number pad.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onReturn();
                // Returning true ends the delivery here: the line edit does not see the key, and
                // so does not pass it up to the dialog, which would press its default button.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onReturn;
};

// Tells the view when the window comes on screen and leaves it.
class VisibilityFilter : public QObject {
public:
    VisibilityFilter(WelcomeView* view, QObject* parent)
        : QObject(parent)
        , m_view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) m_view->appear();
        if (event->type() == QEvent::Hide) m_view->disappear();
        // The filter just listens; the window still handles both events itself.
        return QObject::eventFilter(watched, event);
    }

private:
    WelcomeView* m_view;
};

} // namespace

// Stores its arguments and builds nothing. The sources factory is called in build(), so the
// sources are not made before the window is first shown.
WelcomeWindowController::WelcomeWindowController(AppState& state, SourcesFactory sources,
                                                 Presenter presenter, WelcomePolicy policy,
                                                 QString setupScript, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_sources(std::move(sources))
    , m_presenter(std::move(presenter))
    , m_policy(policy)
    , m_setupScript(std::move(setupScript)) {}

WelcomeWindowController::~WelcomeWindowController() {
    // The window has no parent, so it is deleted here; before the first show() this deletes null,
    // which does nothing. It belongs in the destructor's body, ahead of QObject's deletion of the
    // controller's children: an open dialog hides as it is destroyed, and VisibilityFilter passes
    // that on to the view.
    delete m_window;
}

// Null until the first show() has built the window.
QWidget* WelcomeWindowController::window() const {
    return m_window;
}

void WelcomeWindowController::show() {
    // Later calls reuse the window and its view, with their state; fitting to the screen and
    // presenting are repeated each time.
    if (!m_window) build();
    // The steps scroll; the header and the footer stay on screen.
    ScreenFit::fit(m_window, QSize(contentWidth, contentHeight),
                   QSize(minimumWidth, minimumHeight));
    WindowPresenter::present(m_window, m_presenter);
}

void WelcomeWindowController::build() {
    // The view's callbacks test this pointer, so a call that comes after the controller is gone
    // does nothing. onOpenModels is looked up when it is called, so the owner may set it after the
    // window is built or leave it empty.
    QPointer self(this);
    m_view = new WelcomeView(
        m_state, m_sources(),
        [self] {
            if (self && self->onOpenModels) self->onOpenModels();
        },
        [self] {
            if (self && self->m_window) self->m_window->close();
        },
        m_policy, m_setupScript, this);

    // CustomizeWindowHint turns off the default title bar buttons, so the window asks for just a
    // title and a close button, without minimise or maximise.
    m_window = new QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowCloseButtonHint);
    m_window->setObjectName(QStringLiteral("welcomeWindow"));
    m_window->setWindowTitle(WelcomeView::Texts::title());
    m_window->setModal(false);

    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header());
    layout->addWidget(divider());

    auto* scroll = new QScrollArea;
    // Gives the content the viewport's width, so that its labels wrap there instead of running out
    // to the side, where no horizontal bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always present, the width of the texts does not depend on their height. A bar
    // that came and went would rewrap the labels, and the new height could switch it again.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* content = column(contentSpacing);
    content->layout()->setContentsMargins(contentPadding, contentPadding, contentPadding,
                                          contentPadding);
    content->layout()->addWidget(nameBlock());
    // The order is that of the steps: entry i goes into m_steps[i], which render() fills from
    // entry i of the view's steps(). A new or moved step has to change in all three, and in the
    // count of 4 in both loops.
    QWidget* actions[] = {signInArea(), modelArea(), runtimeArea(), serveArea()};
    for (int i = 0; i < 4; ++i)
        content->layout()->addWidget(stepRow(m_steps[i], actions[i]));
    // Takes up the spare height in a tall window, so that the steps stay together at the top.
    static_cast<QVBoxLayout*>(content->layout())->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    layout->addWidget(divider());
    layout->addWidget(footer());

    // Installed before show() presents the window, so the view hears of the first Show event too.
    // The window owns the filter, which goes away with it.
    m_window->installEventFilter(new VisibilityFilter(m_view, m_window));
    connect(m_view, &WelcomeView::changed, this, &WelcomeWindowController::render);
    // The widgets were made without most of their texts and states; this fills them without
    // waiting for the first changed signal.
    render();
    // Keeps the first focus off the name field, which render() does not refill while it has the
    // focus.
    m_footerButton->setFocus();
}

QWidget* WelcomeWindowController::header() {
    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("welcomeHeader"));
    // Without this the band would not paint its own Window colour, and the dialog's background
    // would show instead.
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Brand::surface());
    band->setPalette(palette);
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(headerPadding, headerPadding, headerPadding, headerPadding);
    layout->setSpacing(headerSpacing);

    auto* mark = new QLabel(band);
    mark->setObjectName(QStringLiteral("brandMark"));
    // The mark is a picture without text, so a screen reader needs a name for it.
    mark->setAccessibleName(QStringLiteral("Tarnix"));
    mark->setFixedSize(markSize, markSize);
    BrandMark::Style style;
    style.ink = Brand::mark();
    mark->setPixmap(
        QPixmap::fromImage(BrandMark::image(markSize, band->devicePixelRatioF(), style)));
    layout->addWidget(mark, 0, Qt::AlignVCenter);

    QWidget* texts = column(3, band);
    auto* title = new QLabel(WelcomeView::Texts::title(), texts);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    setPointScale(title, 2.0, true);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Brand::accentText());
    title->setPalette(titlePalette);
    texts->layout()->addWidget(title);
    QLabel* subtitle =
        textLabel(WelcomeView::Texts::subtitle(), FormStyle::Text::secondary, 0.93, texts);
    texts->layout()->addWidget(subtitle);
    texts->setMaximumWidth(headerTextWidth);
    layout->addWidget(texts, 1);
    layout->addStretch();
    return band;
}

QWidget* WelcomeWindowController::nameBlock() {
    QWidget* block = column(6);
    auto* heading = new QLabel(WelcomeView::Texts::nameHeading(), block);
    setPointScale(heading, 1.0, true);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, Brand::accentText());
    heading->setPalette(palette);
    block->layout()->addWidget(heading);
    QLabel* help = textLabel(WelcomeView::Texts::nameHelp(), FormStyle::Text::caption, 0.82, block);
    static_cast<QVBoxLayout*>(block->layout())->addLayout(bounded(help, contentTextWidth));
    m_name = new QLineEdit(block);
    m_name->setObjectName(QStringLiteral("machineName"));
    m_name->setPlaceholderText(WelcomeView::Texts::namePlaceholder());
    m_name->setAccessibleName(WelcomeView::Texts::nameHeading());
    // textEdited comes from the owner's typing and not from setText(), so when render() writes the
    // name into the field it does not come back to the view as an edit.
    connect(m_name, &QLineEdit::textEdited, m_view, &WelcomeView::setMachineName);
    // The field is the filter's parent, so the two are destroyed together.
    m_name->installEventFilter(new ReturnFilter([this] { m_view->submitMachineName(); }, m_name));
    block->layout()->addWidget(m_name);
    return block;
}

QWidget* WelcomeWindowController::stepRow(StepRow& step, QWidget* action) {
    // The index comes from the position in the array, so `step` must be an element of m_steps. For
    // m_steps[2] it is 2, which gives the object name "step3" and the badge number 3.
    const int index = static_cast<int>(&step - m_steps);
    step.row = new QWidget;
    step.row->setObjectName(QStringLiteral("step%1").arg(index + 1));
    auto* layout = new QHBoxLayout(step.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(stepSpacing);
    step.badge = new StepBadge(index + 1, step.row);
    layout->addWidget(step.badge, 0, Qt::AlignTop);

    QWidget* texts = column(6, step.row);
    step.title = new QLabel(texts);
    setPointScale(step.title, 1.0, true);
    step.description = textLabel({}, FormStyle::Text::secondary, 0.93, texts);
    texts->layout()->addWidget(step.title);
    texts->layout()->addWidget(step.description);
    texts->layout()->addWidget(action);
    texts->setMaximumWidth(stepTextWidth);
    layout->addWidget(texts, 1);
    layout->addStretch();

    // Fades the whole row at once, badge and buttons included; render() sets the strength. It
    // changes the looks alone: a dimmed button still takes clicks unless it is disabled
    // separately. The row takes ownership of the effect.
    step.opacity = new QGraphicsOpacityEffect(step.row);
    step.row->setGraphicsEffect(step.opacity);
    return step.row;
}

// Without a browser the owner carries the link elsewhere: selectable, and copied in one click.
QWidget* WelcomeWindowController::browserFallback() {
    // Needs m_approval as its parent, so signInArea() must have created that before it calls this.
    m_browserFallback = column(6, m_approval);
    m_browserFallback->setObjectName(QStringLiteral("browserFallback"));
    QLabel* note = textLabel(WelcomeView::Texts::browserFailed(), FormStyle::Text::caption, 0.82,
                             m_browserFallback);
    m_browserFallback->layout()->addWidget(note);
    QWidget* line = row(6, m_browserFallback);
    m_approvalLink = new QLineEdit(line);
    m_approvalLink->setObjectName(QStringLiteral("approvalLink"));
    m_approvalLink->setReadOnly(true);
    line->layout()->addWidget(m_approvalLink);
    auto* copy = new QPushButton(WelcomeView::Texts::copyLink(), line);
    copy->setObjectName(QStringLiteral("copyApprovalLink"));
    // The text is read at the click, so it is the link render() wrote last. With the field as
    // context object, the connection ends when the field is destroyed.
    connect(copy, &QPushButton::clicked, m_approvalLink,
            [link = m_approvalLink] { QGuiApplication::clipboard()->setText(link->text()); });
    line->layout()->addWidget(copy);
    m_browserFallback->layout()->addWidget(line);
    return m_browserFallback;
}

// The area holds the sign-in button, the approval block for a sign-in under way, and the error.
// render() hides the whole area once signed in and switches the blocks inside it on their own
// conditions.
QWidget* WelcomeWindowController::signInArea() {
    m_signInArea = column(10);
    m_signIn = new QPushButton(m_signInArea);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    makeProminent(m_signIn);
    connect(m_signIn, &QPushButton::clicked, m_view, &WelcomeView::signIn);
    addLeft(m_signInArea, m_signIn);

    m_approval = column(6, m_signInArea);
    m_approval->setObjectName(QStringLiteral("approval"));
    QWidget* waiting = row(8, m_approval);
    waiting->layout()->addWidget(new Spinner(waiting));
    waiting->layout()->addWidget(textLabel(WelcomeView::Texts::approveInBrowser(),
                                           FormStyle::Text::secondary, 0.93, waiting));
    m_approval->layout()->addWidget(waiting);
    auto* open = new QPushButton(QIcon::fromTheme(QStringLiteral("web-browser")),
                                 WelcomeView::Texts::openApprovalPage(), m_approval);
    open->setObjectName(QStringLiteral("openApprovalPage"));
    connect(open, &QPushButton::clicked, m_view, &WelcomeView::openApprovalPage);
    addLeft(m_approval, open);
    m_approvalHint = textLabel({}, FormStyle::Text::caption, 0.82, m_approval);
    m_approvalHint->setObjectName(QStringLiteral("approvalHint"));
    // Set outright so that QLabel does not have to guess the format. Whatever goes into the text
    // must therefore be HTML-escaped, as render() does.
    m_approvalHint->setTextFormat(Qt::RichText);
    m_approval->layout()->addWidget(m_approvalHint);
    m_approval->layout()->addWidget(browserFallback());
    m_signInArea->layout()->addWidget(m_approval);

    m_pairError = errorLabel(m_signInArea);
    m_pairError->setObjectName(QStringLiteral("pairError"));
    m_signInArea->layout()->addWidget(m_pairError);
    return m_signInArea;
}

QWidget* WelcomeWindowController::modelArea() {
    QWidget* area = column(8);
    m_chips = new FlowChips([this](const QString& nsid) { m_view->removeModel(nsid); }, area);
    area->layout()->addWidget(m_chips);

    QWidget* controls = row(10, area);
    m_modelMenuButton = new QToolButton(controls);
    m_modelMenuButton->setObjectName(QStringLiteral("modelMenu"));
    m_modelMenuButton->setAutoRaise(true);
    m_modelMenuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_modelMenuButton->setIcon(plusCircleIcon(Brand::accent()));
    // The button has no action of its own: a click opens the menu at once.
    m_modelMenuButton->setPopupMode(QToolButton::InstantPopup);
    makeLink(m_modelMenuButton);
    // setMenu() does not take ownership, so the button is made the menu's parent here to have it
    // deleted along with the button.
    m_modelMenu = new QMenu(m_modelMenuButton);
    m_modelMenuButton->setMenu(m_modelMenu);
    // The entries are made just before the menu opens, so they match the view at that moment and
    // render() need not touch them.
    connect(m_modelMenu, &QMenu::aboutToShow, this, &WelcomeWindowController::renderModelMenu);
    controls->layout()->addWidget(m_modelMenuButton);

    m_manageModels =
        new QPushButton(FormStyle::buttonTitle(WelcomeView::Texts::manageModels()), controls);
    m_manageModels->setObjectName(QStringLiteral("manageModels"));
    makeLink(m_manageModels);
    connect(m_manageModels, &QPushButton::clicked, m_view, &WelcomeView::openModels);
    controls->layout()->addWidget(m_manageModels);
    area->layout()->addWidget(controls);

    m_modelsError = errorLabel(area);
    m_modelsError->setObjectName(QStringLiteral("modelsError"));
    area->layout()->addWidget(m_modelsError);
    return area;
}

// Progress, failure and the install button are alternatives: render() shows the one that matches
// the kind of the view's runtime area, or hides the whole area for none. Retrying and installing
// both call runBootstrap().
QWidget* WelcomeWindowController::runtimeArea() {
    m_runtimeArea = column(6);
    m_runtimeProgress = row(8, m_runtimeArea);
    m_runtimeProgress->layout()->addWidget(new Spinner(m_runtimeProgress));
    m_runtimeProgressText = textLabel({}, FormStyle::Text::secondary, 0.93, m_runtimeProgress);
    m_runtimeProgressText->setObjectName(QStringLiteral("runtimeProgress"));
    // This line stays on one row; render() shortens it to fit instead of wrapping it.
    m_runtimeProgressText->setWordWrap(false);
    m_runtimeProgress->layout()->addWidget(m_runtimeProgressText);
    m_runtimeArea->layout()->addWidget(m_runtimeProgress);

    m_runtimeFailure = column(6, m_runtimeArea);
    m_runtimeFailureText = errorLabel(m_runtimeFailure);
    m_runtimeFailureText->setObjectName(QStringLiteral("runtimeFailure"));
    setPointScale(m_runtimeFailureText, 0.93);
    m_runtimeFailure->layout()->addWidget(m_runtimeFailureText);
    auto* retry = new QPushButton(WelcomeView::Texts::retryRuntime(), m_runtimeFailure);
    retry->setObjectName(QStringLiteral("retryRuntime"));
    connect(retry, &QPushButton::clicked, m_view, &WelcomeView::runBootstrap);
    addLeft(m_runtimeFailure, retry);
    m_runtimeArea->layout()->addWidget(m_runtimeFailure);

    m_installRuntime = new QPushButton(WelcomeView::Texts::installRuntime(), m_runtimeArea);
    m_installRuntime->setObjectName(QStringLiteral("installRuntime"));
    connect(m_installRuntime, &QPushButton::clicked, m_view, &WelcomeView::runBootstrap);
    addLeft(m_runtimeArea, m_installRuntime);
    return m_runtimeArea;
}

// The button starts without a text; render() sets its title, visibility and enabled state from the
// view.
QWidget* WelcomeWindowController::serveArea() {
    QWidget* area = column(0);
    m_serve = new QPushButton(area);
    m_serve->setObjectName(QStringLiteral("startServing"));
    makeProminent(m_serve);
    connect(m_serve, &QPushButton::clicked, m_view, &WelcomeView::startServing);
    addLeft(area, m_serve);
    return area;
}

QWidget* WelcomeWindowController::footer() {
    QWidget* bar = row(footerSpacing);
    bar->layout()->setContentsMargins(footerPadding, footerPadding, footerPadding, footerPadding);
    m_allSet = textLabel(WelcomeView::Texts::allSet(), FormStyle::Text::secondary, 0.93, bar);
    m_allSet->setObjectName(QStringLiteral("allSet"));
    // A wrapped label in a row gets the row's height, not its own: the row must fit both lines.
    m_allSet->setFixedWidth(contentTextWidth - 100);
    // Measured once the width is fixed at 452 - 100 = 352 pixels, since a wrapped text's height
    // depends on its width. Once is enough because render() shows and hides this label but does
    // not change its text.
    m_allSet->setMinimumHeight(m_allSet->heightForWidth(m_allSet->width()));
    bar->layout()->addWidget(m_allSet);
    // Keeps the footer button at the right edge, also while the label before it is hidden.
    static_cast<QHBoxLayout*>(bar->layout())->addStretch(1);
    m_footerButton = new QPushButton(bar);
    m_footerButton->setObjectName(QStringLiteral("footerButton"));
    // Return in the dialog presses this button while no other push button has the focus; the name
    // field is kept out of it by ReturnFilter.
    m_footerButton->setDefault(true);
    connect(m_footerButton, &QPushButton::clicked, m_view, &WelcomeView::finish);
    bar->layout()->addWidget(m_footerButton);
    return bar;
}

// Writes the view's full state to the widgets on every change, without working out what changed. A
// widget property set here is overwritten at the next change, so a lasting one has to come from
// the view.
void WelcomeWindowController::render() {
    const auto steps = m_view->steps();
    for (int i = 0; i < 4; ++i) {
        const auto& step = steps[i];
        // The cast relies on stepRow(), which puts a StepBadge into each step's badge.
        static_cast<StepBadge*>(m_steps[i].badge)->set(step.done, step.active);
        m_steps[i].title->setText(step.title);
        m_steps[i].description->setText(step.description);
        m_steps[i].opacity->setOpacity(step.opacity());
    }
    // A focused field is left alone, so that a change arriving while the owner types does not
    // replace the text. The comparison avoids needless setText() calls, which would move the
    // cursor and clear the undo history.
    if (!m_name->hasFocus() && m_name->text() != m_view->machineName())
        m_name->setText(m_view->machineName());

    const bool signedIn = m_view->signedIn();
    m_signInArea->setVisible(!signedIn);
    m_signIn->setText(m_view->signInButtonTitle());
    m_signIn->setEnabled(!m_view->signingIn());
    // This is a single still frame, not a turning Spinner; it is white to stand out on the
    // accent-coloured button. An empty icon removes it again.
    m_signIn->setIcon(m_view->signInSpinner()
                          ? QIcon(spinnerFrame(0, Qt::white, m_signIn->devicePixelRatioF()))
                          : QIcon());
    const auto& prompt = m_view->pairPrompt();
    // Both conditions count: a prompt by itself does not bring up the approval block when no
    // sign-in is under way.
    m_approval->setVisible(m_view->signingIn() && prompt.has_value());
    const auto place = m_view->approvalPlace();
    m_approvalHint->setVisible(place.has_value());
    if (place && prompt) {
        // Both values go into one arg() call, which fills the markers in a single pass, so a "%2"
        // inside the place would not be taken for the code's marker. They are escaped because the
        // label reads its text as HTML.
        m_approvalHint->setText(tr("Didn't open? Visit <b>%1</b> and enter code "
                                   "<b><span style=\"font-family: monospace; "
                                   "font-size: large\">%2</span></b>")
                                    .arg(place->toHtmlEscaped(), prompt->code.toHtmlEscaped()));
    }
    const auto link = m_view->approvalLink();
    m_browserFallback->setVisible(m_view->browserFailed() && link.has_value());
    // Fully encoded, so that spaces and non-ASCII characters are percent-encoded and the link
    // survives being copied elsewhere. Without a link the field is emptied, leaving no old one to
    // copy.
    m_approvalLink->setText(link ? link->toString(QUrl::FullyEncoded) : QString());
    m_pairError->setVisible(m_view->pairError().has_value());
    m_pairError->setText(m_view->pairError().value_or(QString()));

    m_chips->setItems(m_view->models());
    m_chips->setVisible(!m_view->models().isEmpty());
    m_chips->setEnabled(m_view->modelRemoveEnabled());
    m_modelMenuButton->setText(FormStyle::buttonTitle(m_view->modelMenuTitle()));
    m_modelMenuButton->setEnabled(m_view->modelMenuEnabled());
    m_manageModels->setEnabled(signedIn);
    const auto modelsError = m_view->modelsError();
    m_modelsError->setVisible(modelsError.has_value());
    m_modelsError->setText(modelsError.value_or(QString()));

    const auto runtime = m_view->runtimeArea();
    using Kind = WelcomeView::RuntimeArea::Kind;
    m_runtimeArea->setVisible(runtime.kind != Kind::none);
    m_runtimeProgress->setVisible(runtime.kind == Kind::progress);
    // Cuts the middle out of a long text, keeping its start and end. The limit of 380 pixels fits
    // the step's 412 less the spinner's 14 and the gap of 8, which leaves 390.
    m_runtimeProgressText->setText(
        m_runtimeProgressText->fontMetrics().elidedText(runtime.text, Qt::ElideMiddle, 380));
    m_runtimeFailure->setVisible(runtime.kind == Kind::failure);
    m_runtimeFailureText->setText(runtime.kind == Kind::failure ? runtime.text : QString());
    m_installRuntime->setVisible(runtime.kind == Kind::install);
    m_installRuntime->setEnabled(runtime.installEnabled);

    m_serve->setVisible(m_view->serveButtonVisible());
    m_serve->setText(m_view->serveButtonTitle());
    m_serve->setEnabled(m_view->serveButtonEnabled());

    m_allSet->setVisible(m_view->allDone());
    m_footerButton->setText(m_view->footerButtonTitle());
}

void WelcomeWindowController::renderModelMenu() {
    // The menu owns the actions it made through addAction(), so clearing it deletes them along
    // with their connections, and reopening does not pile up entries.
    m_modelMenu->clear();
    for (const auto& entry : m_view->modelMenu()) {
        QAction* action = m_modelMenu->addAction(FormStyle::buttonTitle(entry.title));
        action->setEnabled(entry.enabled);
        // The lambda runs long after this loop, when `entry` no longer exists, so it needs its own
        // copy of the string.
        const QString nsid = entry.nsid;
        connect(action, &QAction::triggered, m_view, [this, nsid] { m_view->chooseModel(nsid); });
    }
}
