#pragma once
// The application: its windows, less the embedded line edits' own (reported
// inside the launcher's window).
#include <QAccessibleWidget>
#include <vector>

namespace a11y {

class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return static_cast<int>(windows().size()); }
    QAccessibleInterface* child(int i) const override;
    int indexOfChild(const QAccessibleInterface* c) const override;

private:
    std::vector<QAccessibleInterface*> windows() const;
};

}  // namespace a11y
