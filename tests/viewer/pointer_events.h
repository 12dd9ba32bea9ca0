/*
 * Builds mouse and wheel events and hands them directly to a widget, so a test can play a gesture
 * without a real pointer.
 */
#pragma once
// Synthesised pointer input at real-valued widget positions (QTest's helpers take whole pixels).

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace velumo::test {

inline void send_mouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
                       Qt::MouseButtons held) {
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, held, Qt::NoModifier);
    // sendEvent returns after the handlers have run, so an event on the stack is enough and its
    // effects can be checked at once.
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPointF position, Qt::MouseButton button = Qt::LeftButton) {
    send_mouse(widget, QEvent::MouseButtonPress, position, button, button);
}

inline void move_to(QWidget* widget, QPointF position) {
    // A move names no button of its own but reports the left one as held, whichever button was
    // pressed before.
    send_mouse(widget, QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton);
}

inline void release(QWidget* widget, QPointF position, Qt::MouseButton button = Qt::LeftButton) {
    // Reports no button as still held, also when the button differs from the pressed one.
    send_mouse(widget, QEvent::MouseButtonRelease, position, button, Qt::NoButton);
}

inline void drag(QWidget* widget, QPointF from, QPointF to) {
    press(widget, from);
    move_to(widget, to);
    release(widget, to);
}

// Returns whether the widget (or a parent it passed the event to) accepted the turn.
inline bool turn_wheel(QWidget* widget, QPoint angle_delta, Qt::KeyboardModifiers modifiers) {
    // The middle of the widget, so the position lies inside it at any size.
    const QPointF position(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), angle_delta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

}  // namespace velumo::test
