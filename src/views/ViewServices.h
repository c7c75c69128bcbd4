#pragma once
// The interface's services: made once by the program's composition (tests
// and benches make their own) and reached by every view through its environment.
class Animator;
class IconImages;

struct ViewServices {
    Animator& animator;
    IconImages& icons;
};
