#pragma once

// Every property id that a control or container reads, one name each. The first block is what `CControl` applies
// to every control; the blocks after it belong to the classes named above them. An id that several classes read
// keeps one name for what they all use it for; the screens' tables and the classes use these names, never numbers.

#include <cstdint>

namespace foyer {

enum PropertyId : uint32_t {
  // CControl: the view's place, size and flags, the texts, the images and the box colours by state.
  kPropX = 301,
  kPropY = 302,
  kPropWidth = 303,
  kPropHeight = 304,
  kPropTextColor = 305,
  kPropBackColor = 306,
  kPropText = 308,
  kPropFont = 309,  // a combo box's list font
  kPropTextSize = 310,
  kPropTextAlign = 312,          // a part's alignment where a control has one: the label, the value, the title
  kPropNormalImageFile = 313,    // a combo box's drop button
  kPropFocusedTextColor = 314,   // 314 to 317: the text colour by state
  kPropDisabledTextColor = 315,  // a combo box's list rows when greyed
  kPropHoveredTextColor = 316,
  kPropHoveredFocusedTextColor = 317,
  kPropMarginX = 322,
  kPropMarginY = 323,
  kPropFocusedImageFile = 324,
  kPropHoveredImageFile = 326,
  kPropHoveredFocusedImageFile = 327,
  kPropVerticalAlign = 328,
  kPropAlpha = 329,
  kPropAutoHeight = 330,  // a value button's label keeps a fixed height
  kPropAutoWidth = 331,
  kPropAutoSize = 332,
  kPropFocusable = 335,         // a combo box's button and list too
  kPropFocusedBackColor = 336,  // 336 to 339: the background by state
  kPropHoveredBackColor = 337,
  kPropHoveredFocusedBackColor = 338,
  kPropDisabledBackColor = 339,
  kPropDirection = 340,  // 340 to 347: layout words, which each container reads in its own way
  kPropCrossSize = 341,
  kPropLeftMargin = 342,
  kPropTopMargin = 343,
  kPropColumnGap = 344,  // a tree's right margin
  kPropRowGap = 345,     // between a tree's rows
  kPropListStart = 346,
  kPropListSpacing = 347,
  kPropFocusContainer = 366,
  kPropStateImageGuid1 = 367,  // 367, 368, 370 and 371: packages of state images 1, 2, 4 and 5, shown on the view
  kPropStateImageGuid2 = 368,
  kPropStateImageGuid4 = 370,
  kPropStateImageGuid5 = 371,
  kPropStateImageId1 = 372,  // 372, 373, 375 and 376: their ids
  kPropStateImageId2 = 373,
  kPropStateImageId4 = 375,
  kPropStateImageId5 = 376,
  kPropStateImageGuid6 = 377,  // 377 to 381: packages of the state images kept for the derived classes
  kPropStateImageGuid8 = 379,
  kPropStateImageGuid10 = 381,
  kPropStateImageId6 = 382,  // 382 to 386: their ids; a clock's button shows 382
  kPropStateImageId10 = 386,
  kPropFill = 393,
  kPropBorder = 394,
  kPropShadow = 395,
  kPropKeysToNextEntry = 409,
  kPropBorderNormal = 1000,  // 1000 to 1004: the box border by ControlLook
  kPropBorderFocused = 1001,
  kPropBorderDisabled = 1002,
  kPropBorderHovered = 1003,
  kPropBorderHoveredFocused = 1004,
  kPropFillNormal = 1005,  // 1005 to 1009: the box fill by ControlLook
  kPropFillFocused = 1006,
  kPropFillDisabled = 1007,
  kPropFillHovered = 1008,
  kPropFillHoveredFocused = 1009,
  kPropExtraColor = 1024,

  // Shared by the controls with an inner text part: combo box, edit box, date picker, value button, tree node.
  kPropTextX = 333,  // where the part's text starts: a combo box's value, an edit box's label, a tree's title
  kPropTextRightInset = 334,

  // CValueButton
  kPropTextAreaAutoSize = 349,
  kPropIconSize = 350,
  kPropTextAreaWidth = 351,
  kPropIconPlacement = 352,
  kPropActivateOnFocus = 392,
  kPropLabelBackground = 396,
  kPropFocusedLabelBackground = 397,
  kPropReportWhenNotFocusable = 399,
  kPropReportPointer = 401,  // the handler hears when the pointer comes (value 0) and goes (value 1)
  kPropLabelGrowsDown = 406,

  // CPageContainer
  kPropNavigationMode = 353,
  kPropRefreshPeriod = 354,
  kPropClip = 405,

  // CEditBox
  kPropCommitOnLeave = 355,

  // CLineGraph and the fan curve editor
  kPropCurveRecord = 361,
  kPropFirstMargin = 362,
  kPropSecondMargin = 363,
  kPropGraphX = 364,
  kPropGraphY = 365,
  kPropGraph = 387,
  kPropLine = 389,

  // CTreeNodeContainer, and the split button's arrow
  kPropCollapsible = 348,
  kPropExpandedIcon = 599,
  kPropCollapsedIcon = 600,
  kPropHoverIcon = 602,
  kPropHotHoverIcon = 603,
  kPropArrowIcon = 604,
  kPropHotArrowIcon = 605,

  // CHorizontalListContainer
  kPropSelectOnMove = 388,
  kPropStopAtEnds = 400,

  // COptionList, and the combo box that holds one
  kPropListGrows = 390,
  kPropOpenUpwards = 391,
  kPropCancelOnOutsideClick = 408,
  kPropListTextColor = 1010,  // 1010 to 1015: the list's own colours
  kPropListBackColor = 1011,
  kPropListFocusedTextColor = 1012,
  kPropListFocusedBackColor = 1013,
  kPropListHoveredTextColor = 1014,
  kPropListHoveredBackColor = 1015,
  kPropRowColors = 1016,  // 1016 to 1023: the rows' colours by state

  // CComboBox
  kPropButtonHeight = 512,
  kPropButtonWidth = 513,

  // CStaticText
  kPropMinimumHeight = 402,

  // CImageBox
  kPropImageLabelX = 403,
  kPropImageLabelY = 404,

  // CFlowContainer
  kPropFlowMode = 407,

  // CScaleGauge
  kPropDial = 514,
  kPropNeedle = 515,
  kPropSecondNeedle = 516,
  kPropStartAngle = 517,
  kPropEndAngle = 518,
  kPropGaugeSparePackage = 559,  // 559 to 561 packages and 562 to 564 ids, accepted and not shown
  kPropGaugeSparePackageLast = 561,
  kPropGaugeSpareId = 562,
  kPropGaugeSpareIdLast = 564,

  // CDatePicker: the spin buttons (increase, decrease) and the set and cancel buttons, each normal, hovered and
  // focused: image files, packages and packaged ids.
  kPropIncreaseNormalFile = 519,
  kPropIncreaseHoveredFile = 521,
  kPropIncreaseFocusedFile = 522,
  kPropIncreaseNormalPackage = 565,
  kPropIncreaseHoveredPackage = 567,
  kPropIncreaseFocusedPackage = 568,
  kPropIncreaseNormalId = 582,
  kPropIncreaseHoveredId = 584,
  kPropIncreaseFocusedId = 585,
  kPropDecreaseNormalFile = 523,
  kPropDecreaseHoveredFile = 525,
  kPropDecreaseFocusedFile = 526,
  kPropDecreaseNormalPackage = 569,
  kPropDecreaseHoveredPackage = 571,
  kPropDecreaseFocusedPackage = 573,
  kPropDecreaseNormalId = 586,
  kPropDecreaseHoveredId = 588,
  kPropDecreaseFocusedId = 589,
  kPropSetNormalFile = 529,
  kPropSetHoveredFile = 531,
  kPropSetFocusedFile = 532,
  kPropSetNormalPackage = 574,
  kPropSetHoveredPackage = 576,
  kPropSetFocusedPackage = 577,
  kPropSetNormalId = 590,
  kPropSetHoveredId = 592,
  kPropSetFocusedId = 593,
  kPropCancelNormalFile = 533,
  kPropCancelHoveredFile = 535,
  kPropCancelFocusedFile = 536,
  kPropCancelNormalPackage = 578,
  kPropCancelHoveredPackage = 580,
  kPropCancelFocusedPackage = 581,
  kPropCancelNormalId = 594,
  kPropCancelHoveredId = 596,
  kPropCancelFocusedId = 597,
  kPropColumnWidth = 527,
  kPropColumnHeight = 528,

  // CSwitch: the texts shown (SwitchTexts), then each state's images, on and off: files from 501 and packages
  // from 539 in the order normal, disabled, hovered, focused, hovered and focused; packaged ids 549 to 558.
  kPropSwitchTexts = 398,
  kPropSwitchFiles = 501,
  kPropSwitchFilesLast = 510,
  kPropSwitchPackages = 539,
  kPropSwitchPackagesLast = 548,
  kPropSwitchNormalOn = 549,
  kPropSwitchNormalOff = 550,
  kPropSwitchDisabledOn = 551,
  kPropSwitchDisabledOff = 552,
  kPropSwitchHoveredFocusedOn = 553,
  kPropSwitchHoveredFocusedOff = 554,
  kPropSwitchHoveredOn = 555,
  kPropSwitchHoveredOff = 556,
  kPropSwitchFocusedOn = 557,
  kPropSwitchFocusedOff = 558,

  // Kept by the property store with their sizes and scaling, though no class reads them.
  kPropSparePointer = 356,  // 356 to 360: pointers
  kPropSpareWidth = 537,
  kPropSpareHeight = 538,
};

}  // namespace foyer
