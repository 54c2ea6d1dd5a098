/*
 * Default hooks and form handling for a property page. Until a page's own code replaces them, the
 * init, exit and draw hooks print a trace line and the update hook returns 0, so it never claims a
 * message. SetMode also reorders the page in the manager's list when the page enters the overlay
 * or underlay group.
 */
#include "blocks/PropertyPage.h"

#include <cstdio>

#include "blocks/PPGManager.h"
#include "uilib/UILibForm.h"

namespace Blocks
{

static void Say(const PropertyPage& page, const char* hook)
{
    printf("Got to PPG ( %s%s ) %s\n", page.name.c_str(), page.nameSuffix.c_str(), hook);
    fflush(stdout);
}

PropertyPage::PropertyPage()
{
    InitFunction = [](PropertyPage& p) { Say(p, "InitFunction"); };
    ExitFunction = [](PropertyPage& p) { Say(p, "ExitFunction"); };
    DrawFunction = [](PropertyPage& p, float, float) { Say(p, "DrawFunction"); };
    UpdateFunction = [](PropertyPage&, std::string, std::vector<std::string>) { return 0; };
}

UILib::UIForm* PropertyPage::MakeNewForm(int formType)
{
    // A second call returns the existing form and ignores formType.
    if (!form) form = new UILib::UIForm(name, formType, index);
    return form;
}

void PropertyPage::DeletePPGForm()
{
    delete form;
    form = nullptr;
}

bool PropertyPage::FormIsFocused() const { return form && form->GetFocus(); }

void PropertyPage::SetMode(int m)
{
    const int old = mode;
    mode = m;
    if (!PPGMPTR) return;
    // Only a change into the group moves the page: 2 (PageUnderTop) to 7 (PageOverRight) goes to
    // the top, 7 to 2 goes to the bottom, and a change into floating moves nothing.
    if (!IsOverlayMode(old) && IsOverlayMode(m))
        PPGMPTR->MovePPGToTop(index);
    else if (!IsUnderlayMode(old) && IsUnderlayMode(m))
        PPGMPTR->MovePPGToBottom(index);
}

}  // namespace Blocks
