/*
 * Fills the port list and reads back the selected entry's text, which becomes the name OpenPort
 * opens.
 */
#include "PortList.h"

void RestorePortChoice(CComboBox& list, CString& portName, int index)
{
    for (const char* name : {"Com1", "Com2", "Com3", "Com4"})
        list.AddString(name);
    list.SetCurSel(index);
    portName = SelectedPortName(list);
}

CString SelectedPortName(CComboBox& list)
{
    CString name;
    const int selected = list.GetCurSel();
    if (selected >= 0)
        list.GetLBText(selected, name);
    return name;
}
