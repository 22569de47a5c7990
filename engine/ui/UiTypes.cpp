/*
 * Describes the UI's enums, its sprite asset and its components to the type registry in one call,
 * pairing a name string with each listed enum value or member pointer. Enums come first, then the
 * asset, then the components, with each UI base type registered ahead of the types that name it in
 * Base. Nothing is stored here; all the results go into the registry passed in.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Engine {

// The strings are separate from the C++ identifiers, though they match today. Renaming a member
// breaks the build at its pointer but leaves the string as it was, so both need a decision. A
// newly added member or enum value causes no error at all: it stays unknown to the registry until
// it is listed here.
void RegisterUiTypes(TypeRegistry& r)
{
    // The text comes first and the value second in each pair, and the two must agree: a swapped
    // pair would still compile and quietly give the wrong anchor.
    r.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                      {"UpperCenter", TextAnchor::UpperCenter},
                                      {"UpperRight", TextAnchor::UpperRight},
                                      {"MiddleLeft", TextAnchor::MiddleLeft},
                                      {"MiddleCenter", TextAnchor::MiddleCenter},
                                      {"MiddleRight", TextAnchor::MiddleRight},
                                      {"LowerLeft", TextAnchor::LowerLeft},
                                      {"LowerCenter", TextAnchor::LowerCenter},
                                      {"LowerRight", TextAnchor::LowerRight}});
    r.Enum<ImageType>("ImageType", {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
    r.Enum<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                      {"Vertical", FillMethod::Vertical},
                                      {"Radial360", FillMethod::Radial360}});
    r.Enum<ScrollMovement>("ScrollMovement", {{"Unrestricted", ScrollMovement::Unrestricted},
                                              {"Elastic", ScrollMovement::Elastic},
                                              {"Clamped", ScrollMovement::Clamped}});
    r.Enum<GridConstraint>("GridConstraint", {{"Flexible", GridConstraint::Flexible},
                                              {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                              {"FixedRowCount", GridConstraint::FixedRowCount}});
    // Horizontal and Vertical also appear under FillMethod; each list belongs to the enum in its
    // template argument, so the same text stands for a different type there.
    r.Enum<GridAxis>("GridAxis", {{"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical}});
    r.Enum<FitMode>("FitMode", {{"Unconstrained", FitMode::Unconstrained},
                                {"MinSize", FitMode::MinSize},
                                {"PreferredSize", FitMode::PreferredSize}});

    // The texture goes through PathField with PathKind::File, which marks it as a file path, while
    // the rectangle is an ordinary field. Registering the texture with Field would lose that
    // distinction.
    r.Asset<Sprite>("Sprite").PathField("m_Texture", &Sprite::m_Texture, PathKind::File).Field("m_Rect", &Sprite::m_Rect);

    // The base here is Transform, a core type, so just the rectangle's own layout values are
    // listed.
    r.Component<RectTransform>("RectTransform")
        .Base<Transform>()
        .Field("m_AnchorMin", &RectTransform::m_AnchorMin)
        .Field("m_AnchorMax", &RectTransform::m_AnchorMax)
        .Field("m_AnchoredPosition", &RectTransform::m_AnchoredPosition)
        .Field("m_SizeDelta", &RectTransform::m_SizeDelta)
        .Field("m_Pivot", &RectTransform::m_Pivot);
    r.Component<Canvas>("Canvas")
        .Field("m_ReferenceResolution", &Canvas::m_ReferenceResolution)
        .Field("m_MatchWidthOrHeight", &Canvas::m_MatchWidthOrHeight)
        .Field("m_ScaleWithScreenSize", &Canvas::m_ScaleWithScreenSize)
        .Field("m_ScaleFactor", &Canvas::m_ScaleFactor)
        .Field("m_SortOrder", &Canvas::m_SortOrder);

    // Colour and raycast flag are listed once, here; Image and Text name Graphic as their base and
    // do not repeat them.
    r.Component<Graphic>("Graphic").Field("m_Color", &Graphic::m_Color).Field("m_RaycastTarget", &Graphic::m_RaycastTarget);
    // The fill members are registered whatever m_Type holds, so a Simple image lists them as well
    // as a Filled one.
    r.Component<Image>("Image")
        .Base<Graphic>()
        .Field("m_Sprite", &Image::m_Sprite)
        .Field("m_Type", &Image::m_Type)
        .Field("m_FillMethod", &Image::m_FillMethod)
        .Field("m_FillOrigin", &Image::m_FillOrigin)
        .Field("m_FillAmount", &Image::m_FillAmount)
        .Field("m_FillClockwise", &Image::m_FillClockwise)
        .Field("m_PreserveAspect", &Image::m_PreserveAspect);
    r.Component<Text>("Text")
        .Base<Graphic>()
        .Field("m_Text", &Text::m_Text)
        .Field("m_FontSize", &Text::m_FontSize)
        .Field("m_Alignment", &Text::m_Alignment)
        .Field("m_Wrap", &Text::m_Wrap)
        .Field("m_LineSpacing", &Text::m_LineSpacing);

    // Holds the state colours and target graphic for both Button and Toggle, which name it as
    // their base. A field meant for both belongs here, not in each of them.
    r.Component<Selectable>("Selectable")
        .Field("m_Interactable", &Selectable::m_Interactable)
        .Field("m_TargetGraphic", &Selectable::m_TargetGraphic)
        .Field("m_NormalColor", &Selectable::m_NormalColor)
        .Field("m_HighlightedColor", &Selectable::m_HighlightedColor)
        .Field("m_PressedColor", &Selectable::m_PressedColor)
        .Field("m_DisabledColor", &Selectable::m_DisabledColor);
    // Lists no fields of its own, but still needs its own entry to be known by the name Button.
    r.Component<Button>("Button").Base<Selectable>();
    r.Component<ToggleGroup>("ToggleGroup").Field("m_AllowSwitchOff", &ToggleGroup::m_AllowSwitchOff);
    // m_Graphic is a separate field from the m_TargetGraphic listed under Selectable; a toggle has
    // both.
    r.Component<Toggle>("Toggle")
        .Base<Selectable>()
        .Field("m_IsOn", &Toggle::m_IsOn)
        .Field("m_Graphic", &Toggle::m_Graphic)
        .Field("m_Group", &Toggle::m_Group);
    r.Component<ScrollRect>("ScrollRect")
        .Field("m_Content", &ScrollRect::m_Content)
        .Field("m_Viewport", &ScrollRect::m_Viewport)
        .Field("m_Horizontal", &ScrollRect::m_Horizontal)
        .Field("m_Vertical", &ScrollRect::m_Vertical)
        .Field("m_MovementType", &ScrollRect::m_MovementType)
        .Field("m_Elasticity", &ScrollRect::m_Elasticity)
        .Field("m_Inertia", &ScrollRect::m_Inertia)
        .Field("m_DecelerationRate", &ScrollRect::m_DecelerationRate)
        .Field("m_ScrollSensitivity", &ScrollRect::m_ScrollSensitivity);
    // Has neither fields nor a base: registering the name is all it needs.
    r.Component<RectMask>("RectMask");

    r.Component<LayoutElement>("LayoutElement")
        .Field("m_IgnoreLayout", &LayoutElement::m_IgnoreLayout)
        .Field("m_MinWidth", &LayoutElement::m_MinWidth)
        .Field("m_MinHeight", &LayoutElement::m_MinHeight)
        .Field("m_PreferredWidth", &LayoutElement::m_PreferredWidth)
        .Field("m_PreferredHeight", &LayoutElement::m_PreferredHeight)
        .Field("m_FlexibleWidth", &LayoutElement::m_FlexibleWidth)
        .Field("m_FlexibleHeight", &LayoutElement::m_FlexibleHeight);
    // Padding and child alignment are common to the row, column and grid groups, which reach this
    // entry through Base, the first two by way of the next type.
    r.Component<LayoutGroup>("LayoutGroup")
        .Field("m_Padding", &LayoutGroup::m_Padding)
        .Field("m_ChildAlignment", &LayoutGroup::m_ChildAlignment);
    // The middle step of a three-level chain: rows and columns differ in type but list the same
    // settings, so these are registered once here and the two leaf types below add none.
    r.Component<HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup")
        .Base<LayoutGroup>()
        .Field("m_Spacing", &HorizontalOrVerticalLayoutGroup::m_Spacing)
        .Field("m_ChildControlWidth", &HorizontalOrVerticalLayoutGroup::m_ChildControlWidth)
        .Field("m_ChildControlHeight", &HorizontalOrVerticalLayoutGroup::m_ChildControlHeight)
        .Field("m_ChildForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandWidth)
        .Field("m_ChildForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandHeight)
        .Field("m_ReverseArrangement", &HorizontalOrVerticalLayoutGroup::m_ReverseArrangement);
    r.Component<HorizontalLayoutGroup>("HorizontalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    r.Component<VerticalLayoutGroup>("VerticalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    // Builds directly on LayoutGroup, so it gets nothing from the row and column entry and has to
    // list its own m_Spacing.
    r.Component<GridLayoutGroup>("GridLayoutGroup")
        .Base<LayoutGroup>()
        .Field("m_CellSize", &GridLayoutGroup::m_CellSize)
        .Field("m_Spacing", &GridLayoutGroup::m_Spacing)
        .Field("m_Constraint", &GridLayoutGroup::m_Constraint)
        .Field("m_ConstraintCount", &GridLayoutGroup::m_ConstraintCount)
        .Field("m_StartAxis", &GridLayoutGroup::m_StartAxis);
    r.Component<ContentSizeFitter>("ContentSizeFitter")
        .Field("m_HorizontalFit", &ContentSizeFitter::m_HorizontalFit)
        .Field("m_VerticalFit", &ContentSizeFitter::m_VerticalFit);
}

} // namespace Engine
