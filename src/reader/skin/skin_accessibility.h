#pragma once
// How assistive technology sees the skinned controls: each with its role, its name, its state
// and its actions, as the native controls they stand for would be seen.
//
//   TsuiForm        pane named by its caption
//   TitleBarButton  button 最小化, 最大化 (还原 when maximised), 关闭; the control box is a menu
//                   button 控制菜单; pressing one does what a click does
//   TsuiGroupBox    grouping named by its caption
//   TsuiRadioButton radio button named by its caption, checkable, checked or not; pressing it
//                   selects it as a click does
//
// The controls install this once, when the first of them is made.
void installSkinAccessibility();
