#pragma once
// The interface's services: made once by the program's composition (tests
// and benches make their own) and reached by every view through its environment.
class Animator;
class IconImages;
class Workers;

struct ViewServices {
    Animator& animator;
    IconImages& icons;
    // Work off the main thread: the backdrop's blurs, touching fresh pictures' pages, screen grabs.
    Workers& workers;
};
