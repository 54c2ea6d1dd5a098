// Opening or closing every collapser button of a form and of the forms nested in it (a
// property page's Alt+'-' and Alt+'=').
#include "uilib/UILibForm.h"

#include "uilib/UILibFormCollapsers.h"
#include "uilib/UILibFormLabeled.h"

namespace UILib
{

static UIFormCollapser* CollapserButtonOf(UIFormItem* item)
{
    switch (item->itemType)
    {
        case UIFormItemType_CollapserButton:
            return dynamic_cast<UIFormCollapserButton*>(item);
        case UIFormItemType_LabeledCollapserButton:
            if (auto* pair = dynamic_cast<UIFormLabeledCollapserButton*>(item)) return &pair->control;
            return nullptr;
        default:
            return nullptr;  // collapser check boxes follow their values
    }
}

void UIForm::CollapseAll(bool collapse)
{
    for (UIFormItem* item : items)
    {
        if (UIFormCollapser* collapser = CollapserButtonOf(item))
            collapser->SetState(!collapse, false);
        else if (item->itemType == UIFormItemType_Form)
            if (auto* form = dynamic_cast<UIForm*>(item)) form->CollapseAll(collapse);
    }
}

}  // namespace UILib
