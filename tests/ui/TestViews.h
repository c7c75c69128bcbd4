#pragma once
// The interface's services for a test, made as the program makes them: the
// icon images over an icon cache of their own (empty images, so generic
// icons, until a test gives it a provider), made ahead on Qt's pool, and
// worker threads for the rest.
#include <memory>

#include "model/IconCache.h"
#include "platform/Workers.h"
#include "platform/qt/QtPoolWorkers.h"
#include "views/Animator.h"
#include "views/icons/IconImages.h"
#include "views/ViewServices.h"

namespace ui_test {

struct TestViews {
    IconCache iconSource{[](const std::string&) { return std::make_shared<IconImage>(); }};
    ThreadWorkers workers;
    QtPoolWorkers drawingWorkers;
    IconImages icons{iconSource, drawingWorkers};
    Animator animator;

    ViewServices services() { return {animator, icons, workers}; }
};

}  // namespace ui_test
