/*
 * Assembles the leaderboard screen in code and hands its parts to LeaderbordScreen, which runs it
 * from then on. The list panel holds three siblings, the masked list, the spinner and the notice.
 * They all start inactive and the layer's canvas starts disabled, so nothing shows until other
 * code switches it on. BuildRow is not called here: its address goes into the row prefab, and a
 * row it builds carries a LeaderbordObj that already points at its labels, medals and highlight.
 */
#include "game/scenes/LeaderbordScreenBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/menus/FrontendUIController.h"
#include "game/menus/LeaderbordObj.h"
#include "game/menus/LeaderbordScreen.h"
#include "game/menus/LeaderbordSparkles.h"
#include "game/menus/MenuKit.h"

#include <string>

using namespace engine;
using ZorvGames::InnerPlayer::CharacterSkin;

namespace {

// Serves both as an anchor and as a pivot. With both set to it, a position is the offset between
// the two middles.
constexpr Vector2 kCentre{0.5f, 0.5f};
/// The list panel and one row, in canvas units of the 1920 x 1080 reference.
constexpr Vector2 kListSize{1360.0f, 800.0f};
/// The panel's gaps to the bottom edge and to the top edge (under the title).
constexpr float kListBottom = 36.0f;
constexpr float kListTop = 176.0f;
// The viewport is 1360 - 60 = 1300 wide, so a row of 1260 leaves 20 units free on each side.
constexpr Vector2 kRowSize{1260.0f, 104.0f};
constexpr float kRowGap = 12.0f;
constexpr SpriteBorder kRowBorder{40.0f, 40.0f, 40.0f, 40.0f};

// Anchors a picture to the middle of the row's left edge and puts its pivot in its centre, so the
// x passed in is where the picture's middle lies. The aspect is preserved, so the size is a box to
// fit into, not the exact drawn size.
Image* Picture(Transform& parent, const char* name, const std::string& art, Vector2 position, Vector2 size) {
    Image* image = MenuKit::MakeImage(parent, name, art, {0.0f, 0.5f}, position, size);
    image->rectTransform()->SetPivot(kCentre);
    image->SetPreserveAspect(true);
    return image;
}

/// The row template: frame, own-row highlight, place (medals or digits), picture, name, score.
GameObject* BuildRow(Transform* parent) {
    RectTransform* rt = RectTransform::Create("LeaderbordRow", parent);
    rt->SetPivot(kCentre);
    rt->SetSizeDelta(kRowSize);
    auto* frame = rt->gameObject().AddComponent<Image>();
    frame->SetSprite(MenuKit::LoadSprite("ui/leaderboard_row.svg", kRowBorder));
    frame->SetType(Image::Type::Sliced);
    // The frame ignores the pointer, so it does not take drags meant for the viewport's image
    // behind it.
    frame->SetRaycastTarget(false);
    Transform& r = rt->transform();
    // Made before the other children, so the highlight draws over the frame but under the medals
    // and texts.
    auto* own = MenuKit::MakeFill(r, "PlayerBg")->gameObject().AddComponent<Image>();
    own->SetSprite(MenuKit::LoadSprite("ui/leaderboard_row_own.svg", kRowBorder));
    own->SetType(Image::Type::Sliced);
    own->SetRaycastTarget(false);
    own->SetEnabled(false);

    // The place: x 90 from the left edge.
    RectTransform* first = MenuKit::MakeRect(r, "FirstPlace", {0.0f, 0.5f}, {90.0f, 0.0f}, {96.0f, 96.0f});
    // The gold group, silver, bronze and digits share the same centre and all start hidden, so the
    // row's code has to show the one that fits. Gold is a whole object because it has several
    // children; the others are single components, switched by their enabled flag.
    first->SetPivot(kCentre);
    MenuKit::MakeImage(first->transform(), "Gold", "ui/leaderboard_medal_gold.svg", kCentre, {0.0f, 0.0f},
                       {92.0f, 92.0f})
        ->rectTransform()
        ->SetPivot(kCentre);
    auto* sparkles = first->gameObject().AddComponent<LeaderbordSparkles>();
    // Offsets from the medal's centre, paired by index with the sizes below. The medal is 92 wide,
    // so x -46 puts the first star right on its left edge. Both arrays and the loop's count have
    // to change together.
    const Vector2 starsAt[] = {{-46.0f, 34.0f}, {44.0f, 40.0f}, {50.0f, -30.0f}, {-40.0f, -38.0f}};
    const float starSizes[] = {34.0f, 26.0f, 30.0f, 22.0f};
    for (int i = 0; i < 4; ++i) {
        Image* star = MenuKit::MakeImage(first->transform(), ("Sparkle" + std::to_string(i)).c_str(),
                                         "ui/leaderboard_sparkle.svg", kCentre, starsAt[i],
                                         {starSizes[i], starSizes[i]});
        star->rectTransform()->SetPivot(kCentre);
        sparkles->stars.emplace_back(star->rectTransform());
    }
    first->gameObject().SetActive(false);
    Image* second =
        Picture(r, "SecondPlace", "ui/leaderboard_medal_silver.svg", {90.0f, 0.0f}, {88.0f, 88.0f});
    second->SetEnabled(false);
    Image* third = Picture(r, "ThirdPlace", "ui/leaderboard_medal_bronze.svg", {90.0f, 0.0f}, {88.0f, 88.0f});
    third->SetEnabled(false);
    // The digits' box spans x 10 to 170 (90 plus or minus 80), which ends short of the picture's
    // box, starting at 240 - 61 = 179.
    Text* rank = MenuKit::MakeLabel(r, "Rank", {0.0f, 0.5f}, {90.0f, 4.0f}, {160.0f, 80.0f}, 48,
                                    TextAnchor::MiddleCenter, "");
    rank->rectTransform()->SetPivot(kCentre);
    rank->SetEnabled(false);

    Image* hero = Picture(r, "ZezudImage", "ui/leaderboard_main_cat.svg", {240.0f, 0.0f}, {122.0f, 100.0f});
    Text* name = MenuKit::MakeLabel(r, "Name", {0.0f, 0.5f}, {320.0f, 4.0f}, {600.0f, 80.0f}, 46,
                                    TextAnchor::MiddleLeft, "");
    // The pivot on the left edge keeps every name starting at x 320; the score below is pinned by
    // its right edge instead, so its digits line up 48 units from the row's end.
    name->rectTransform()->SetPivot({0.0f, 0.5f});
    Text* score = MenuKit::MakeLabel(r, "Score", {1.0f, 0.5f}, {-48.0f, 4.0f}, {320.0f, 80.0f}, 50,
                                     TextAnchor::MiddleRight, "");
    score->rectTransform()->SetPivot({1.0f, 0.5f});

    auto* animator = rt->gameObject().AddComponent<Animator>();
    animator->LoadController("animators/menu_leaderboard_row.json");
    auto* row = rt->gameObject().AddComponent<LeaderbordObj>();
    row->_firstPlace = &first->gameObject();
    row->_secondPlace = second;
    row->_thirdPlace = third;
    row->_zezudImage = hero;
    row->_playerBg = own;
    row->_rank = rank;
    row->_name = name;
    row->_score = score;
    row->_firstPlaceParticles = sparkles;
    row->_animator = animator;
    return &rt->gameObject();
}

} // namespace

LeaderbordScreen* BuildLeaderbordScreen(Transform& root, FrontendUIController& controller) {
    Canvas* layer = MenuKit::MakeLayer(root, "LeaderbordUI");
    layer->gameObject().AddComponent<CanvasGroup>();
    Transform& l = layer->transform();
    // Added this early because the retry button binds to it. Its fields are filled only at the
    // end, once the parts exist.
    auto* screen = layer->gameObject().AddComponent<LeaderbordScreen>();

    Image* titlePanel = MenuKit::MakePanel(l, "TitlePanel", {0.5f, 1.0f}, {0.0f, -28.0f}, {640.0f, 120.0f});
    MenuKit::MakeLabel(titlePanel->transform(), "Title", kCentre, {0.0f, 4.0f}, {600.0f, 100.0f}, 64,
                       TextAnchor::MiddleCenter, "LEADERBOARD")
        ->rectTransform()
        ->SetPivot(kCentre);
    Button* back =
        MenuKit::MakeIconButton(l, "LeaderbordBackButton", "back", {0.0f, 1.0f}, {36.0f, -24.0f}, 150.0f);
    back->BindOperation(controller, "GoToMainScreen");

    // The list: a cream panel, the clipped viewport that takes drags, and the content the rows
    // are laid out in, one column from the top.
    // The panel takes the height between the title and the bottom edge, whatever the screen's
    // shape (a wide screen leaves the canvas less than the reference height).
    Image* panel = MenuKit::MakePanel(l, "ListPanel", {0.5f, 0.0f}, {0.0f, kListBottom}, kListSize);
    panel->rectTransform()->SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
    // With the anchors stretched from bottom to top, y is a difference from the canvas height, not
    // a height: on a canvas 1080 high the panel gets 1080 - 212 = 868. This replaces the 800 of
    // kListSize, of which only the width lasts.
    panel->rectTransform()->SetSizeDelta({kListSize.x, -(kListBottom + kListTop)});
    panel->SetRaycastTarget(false);
    RectTransform* viewport = MenuKit::MakeFill(panel->transform(), "ScrollViewMask");
    viewport->SetSizeDelta({-60.0f, -56.0f});
    viewport->SetAnchoredPosition({0.0f, 4.0f});
    viewport->gameObject().AddComponent<Image>()->SetColor(Color::clear()); // takes drags and the wheel
    viewport->gameObject().AddComponent<RectMask2D>();
    auto* scroll = viewport->gameObject().AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    RectTransform* content = RectTransform::Create("Content", &viewport->transform());
    // Hung from the viewport's top edge with the pivot there too, so the content grows downwards
    // as rows are added and the first row stays at the top.
    content->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({kRowSize.x, 0.0f});
    auto* grid = content->gameObject().AddComponent<GridLayoutGroup>();
    grid->SetCellSize(kRowSize);
    grid->SetSpacing({0.0f, kRowGap});
    grid->SetPadding({0.0f, 0.0f, 6.0f, 6.0f});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(1);
    // The grid sets the content's height, which starts at 0 above. Three rows give 3 * 104 + 2 *
    // 12 + 12 of padding = 348.
    grid->SetResizeToContent(true);
    scroll->SetContent(content);
    scroll->SetViewport(viewport);
    viewport->gameObject().SetActive(false);

    // A child of the panel, not of the viewport, so it can show while the list is inactive. The
    // notice below is placed the same way.
    Image* spinner = MenuKit::MakeImage(panel->transform(), "LeaderbordSpinner", "ui/spinner.svg", kCentre,
                                        {0.0f, 0.0f}, {120.0f, 120.0f});
    spinner->rectTransform()->SetPivot(kCentre);
    spinner->gameObject().AddComponent<Animator>()->LoadController("animators/menu_spinner.json");
    spinner->gameObject().SetActive(false);

    RectTransform* notice = MenuKit::MakeRect(panel->transform(), "LeaderbordNotice", kCentre, {0.0f, 0.0f},
                                              {kListSize.x - 80.0f, 520.0f});
    notice->SetPivot(kCentre);
    Transform& n = notice->transform();
    MenuKit::MakeImage(n, "Icon", "ui/icon_leaderboard_ink.svg", kCentre, {0.0f, 185.0f}, {130.0f, 130.0f})
        ->rectTransform()
        ->SetPivot(kCentre);
    Text* noticeTitle = MenuKit::MakeLabel(n, "NoticeTitle", kCentre, {0.0f, 60.0f}, {1200.0f, 90.0f}, 58,
                                           TextAnchor::MiddleCenter, "");
    noticeTitle->rectTransform()->SetPivot(kCentre);
    Text* noticeText = MenuKit::MakeLabel(n, "NoticeText", kCentre, {0.0f, -50.0f}, {1100.0f, 110.0f}, 38,
                                          TextAnchor::MiddleCenter, "");
    noticeText->rectTransform()->SetPivot(kCentre);
    noticeText->SetHorizontalOverflow(Text::HorizontalOverflow::Wrap);
    Button* retry =
        MenuKit::MakeButton(n, "LeaderbordRetryButton", "RETRY", kCentre, {0.0f, -205.0f}, {360.0f, 130.0f});
    retry->GetComponent<RectTransform>()->SetPivot(kCentre);
    retry->BindOperation(*screen, "Retry");
    notice->gameObject().SetActive(false);

    screen->_leaderbordScreen = layer;
    screen->_scrollViewMask = &viewport->gameObject();
    screen->_viewport = viewport;
    screen->_leaderBordParent = content;
    // The distance from one row's top to the next, 104 + 12 = 116. It has to agree with the grid's
    // cell size and spacing.
    screen->_rowStep = kRowSize.y + kRowGap;
    screen->_objPrefab = Prefab{"LeaderbordRow", &BuildRow};
    // The hero's picture in each skin (tools/artgen/leaderboard.py draws them from the armature).
    const char* pictures[] = {"main_cat", "catpire", "hero_cat", "wendy_cat"};
    // The index is cast straight to the skin, so the names must stand in the order of the
    // CharacterSkin values; 1, for example, loads "ui/leaderboard_catpire.svg".
    for (int s = 0; s < 4; ++s) {
        ImageToSkin icon;
        icon.Skin = static_cast<CharacterSkin>(s);
        icon.CharacterSprite = MenuKit::LoadSprite(std::string("ui/leaderboard_") + pictures[s] + ".svg");
        screen->_zezudIcons.push_back(icon);
    }
    screen->_spinner = &spinner->gameObject();
    screen->_notice = &notice->gameObject();
    screen->_noticeTitle = noticeTitle;
    screen->_noticeText = noticeText;
    screen->_retryButton = &retry->gameObject();
    // Only the canvas is switched off; the layer's object and the screen component on it stay
    // active.
    layer->SetEnabled(false);
    return screen;
}
