#pragma once

// The names by which containers recognise each other. IsKindOf compares these addresses, not the texts, so a
// class is a kind only of the name it carries.

namespace foyer {

inline constexpr char16_t kPageContainerClass[] = u"CPageContainer";
inline constexpr char16_t kVerticalListContainerClass[] = u"CVerticalListContainer";
inline constexpr char16_t kHorizontalListContainerClass[] = u"CHorizontalListContainer";
inline constexpr char16_t kTreeNodeContainerClass[] = u"CTreeNodeContainer";
inline constexpr char16_t kSetupPageContainerClass[] = u"CZeloSetupPageContainer";

}  // namespace foyer
