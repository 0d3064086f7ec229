// SPDX-License-Identifier: MIT
#include "fabout/taboutboxaccessible.h"

#include "fabout/taboutbox.h"
#include "fabout/tlabel.h"

#include <QSet>
#include <algorithm>

namespace {

// A label that a later one, with the same text and over it, paints over.
bool isShadow(const TLabel* label, const QList<QWidget*>& controls)
{
    // The label must be in the list. The search begins just after it, so the label is never
    // compared with itself; an index of -1 would start the search at the first control.
    const qsizetype index = controls.indexOf(label);
    return std::any_of(controls.begin() + index + 1, controls.end(), [label](QWidget* other) {
        const auto* copy = qobject_cast<TLabel*>(other);
        return copy != nullptr && copy->caption() == label->caption() &&
               copy->geometry().intersects(label->geometry());
    });
}

} // namespace

TAboutBoxAccessible::TAboutBoxAccessible(TAboutBox* dialog)
    : QAccessibleWidget(dialog, QAccessible::Dialog)
{
}

// The list is built afresh on every call, so childCount, child and indexOfChild agree on positions
// as long as the dialog's children and their places stay the same.
QList<QWidget*> TAboutBoxAccessible::readingOrder() const
{
    QList<QWidget*> controls; // in the order they were made, which is the order they paint
    for (QObject* child : widget()->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && !control->isWindow()) {
            controls.append(control);
        }
    }
    QList<QWidget*> read;
    for (QWidget* control : controls) {
        const auto* label = qobject_cast<TLabel*>(control);
        // Shadows are looked for in the unsorted list, because only creation order tells which of
        // two copies lies on top.
        if (label == nullptr || !isShadow(label, controls)) {
            read.append(control);
        }
    }
    // Rows are compared by exact y: a control at x 10, y 20 comes before one at x 5, y 21.
    // Controls at the same point keep their creation order.
    std::stable_sort(read.begin(), read.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return read;
}

QString TAboutBoxAccessible::content() const
{
    const QList<QWidget*> controls = readingOrder();
    // Gathered in a pass of its own, since a figure may come before its caption in the reading
    // order.
    QSet<const QWidget*> captioned;
    for (const QWidget* control : controls) {
        if (const auto* label = qobject_cast<const TLabel*>(control)) {
            captioned.insert(label->buddy());
        }
    }
    QStringList texts;
    for (const QWidget* control : controls) {
        const auto* label = qobject_cast<const TLabel*>(control);
        if (label == nullptr || captioned.contains(label) || label->caption().isEmpty()) {
            continue; // a captioned figure is read with its caption
        }
        // The buddy may be missing or something other than a label; then the caption stands alone.
        // A caption "Width" whose buddy reads "40" gives "Width 40".
        const auto* figure = qobject_cast<const TLabel*>(label->buddy());
        texts << (figure != nullptr ? label->caption() + u' ' + figure->caption()
                                    : label->caption());
    }
    return texts.join(QStringLiteral(", "));
}

QString TAboutBoxAccessible::text(QAccessible::Text t) const
{
    // A description set on the dialog itself takes precedence over the collected text.
    if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) {
        return content();
    }
    return QAccessibleWidget::text(t);
}

int TAboutBoxAccessible::childCount() const
{
    return static_cast<int>(readingOrder().size());
}

QAccessibleInterface* TAboutBoxAccessible::child(int index) const
{
    const QList<QWidget*> controls = readingOrder();
    if (index < 0 || index >= controls.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(controls.at(index));
}

int TAboutBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (child == nullptr) {
        return -1;
    }
    // An object that is no widget casts to null, which the list never holds, so it gives -1, as
    // does a label left out as a shadow.
    return static_cast<int>(readingOrder().indexOf(qobject_cast<QWidget*>(child->object())));
}
