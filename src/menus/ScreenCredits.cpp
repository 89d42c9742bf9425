/*
 * Scrolls song pictures, their frames and a column of text past, then leaves when the slower
 * scroll is done. Init fills three scrollers, works out their running time and posts a delayed
 * SM_BeginFadingOut, which ScreenAttract's handler turns into the fade to the next screen. The
 * scrollers are given plain pointers to their children; m_Items owns those actors and must outlast
 * that use.
 */
#include "core/global.h"
#include "menus/ScreenCredits.h"
#include "actors/ActorUtil.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "core/RandomGenerator.h"
#include "core/ProductInfo.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenCredits );

static ThemeMetric<float> BACKGROUNDS_SPACING_X( "ScreenCredits", "BackgroundsSpacingX" );
static ThemeMetric<float> BACKGROUNDS_SPACING_Y( "ScreenCredits", "BackgroundsSpacingY" );
static ThemeMetric<float> BACKGROUNDS_SCROLL_SECONDS_PER_ITEM( "ScreenCredits", "BackgroundsScrollSecondsPerItem" );
static ThemeMetric<float> BACKGROUNDS_WIDTH( "ScreenCredits", "BackgroundsWidth" );
static ThemeMetric<float> BACKGROUNDS_HEIGHT( "ScreenCredits", "BackgroundsHeight" );
static ThemeMetric<float> TEXTS_SPACING_X( "ScreenCredits", "TextsSpacingX" );
static ThemeMetric<float> TEXTS_SPACING_Y( "ScreenCredits", "TextsSpacingY" );
static ThemeMetric<float> TEXTS_SCROLL_SECONDS_PER_ITEM( "ScreenCredits", "TextsScrollSecondsPerItem" );
static ThemeMetric<float> TEXTS_ZOOM( "ScreenCredits", "TextsZoom" );
static ThemeMetric<RageColor> TEXTS_COLOR_NORMAL( "ScreenCredits", "TextsColorNormal" );
static ThemeMetric<RageColor> TEXTS_COLOR_INTRO( "ScreenCredits", "TextsColorIntro" );
static ThemeMetric<RageColor> TEXTS_COLOR_HEADER( "ScreenCredits", "TextsColorHeader" );

namespace
{
enum CreditKind { NORMAL, INTRO, HEADER };
struct CreditLine
{
	CreditKind kind;
	CStdString sText;
};

// The rows of the credits list, top to bottom: the name rows are left empty
// for the operator's own theme to fill.
std::vector<CreditLine> CreditLines()
{
	// Every row also costs time: Init counts the rows to work out the length of the screen, so
	// adding one here lengthens the text scroll by one item.
	std::vector<CreditLine> v;
	auto Add = [&]( CreditKind k, int iCount, const CStdString &s ) {
		for( int i = 0; i < iCount; ++i )
			v.push_back( { k, s } );
	};
	Add( INTRO, 1, PRODUCT_NAME " " PRODUCT_VER );
	Add( NORMAL, 3, "" );
	Add( HEADER, 1, "☆☆GRAPHICS☆☆" );
	// Neighbouring empty blocks simply add up, here to 18 blank rows before the next header.
	Add( NORMAL, 15, "" );
	Add( NORMAL, 3, "" );
	Add( HEADER, 1, "☆☆WEB DESIGN☆☆" );
	Add( NORMAL, 1, "" );
	Add( NORMAL, 3, "" );
	Add( HEADER, 1, "☆☆SOUND☆☆" );
	Add( NORMAL, 2, "" );
	Add( NORMAL, 3, "" );
	Add( HEADER, 1, "☆☆PROGRAMMING☆☆" );
	Add( NORMAL, 32, "" );
	Add( NORMAL, 3, "" );
	Add( HEADER, 1, "☆☆SPECIAL THANKS TO☆☆" );
	Add( NORMAL, 30, "" );
	Add( NORMAL, 8, "" );
	Add( INTRO, 1, PRODUCT_NAME " " PRODUCT_VER );
	Add( INTRO, 1, "Thank you for playing" );
	return v;
}

// Gives the scrollers a Lua function that places an item by its offset: with a vertical spacing of
// 30, offset 2 lies at y 60 and offset -1 at y -30.
CStdString Transform( float fSpacingX, float fSpacingY )
{
	return ssprintf( "function(self,offset,itemIndex,numItems) \tself:x(%f*offset); \tself:y(%f*offset); end", fSpacingX, fSpacingY );
}
}

ScreenCredits::ScreenCredits( const CStdString &sName ): ScreenAttract( sName ) {}

ScreenCredits::~ScreenCredits()
{
	// The items go before the scrollers that show them.
	for( ActorScroller *p: { &m_ScrollerBackgrounds, &m_ScrollerFrames, &m_ScrollerTexts } )
		p->RemoveAllChildren();
	// Safe to destroy only once the scrollers are emptied. m_Items is declared after them, so it
	// would be destroyed first anyway and leave them with dangling pointers.
	m_Items.clear();
}

void ScreenCredits::Init()
{
	ScreenAttract::Init();

	std::vector<Song *> vSongs;
	SONGMAN->GetSongs( vSongs );

	const CStdString sBackgroundsTransform = Transform( BACKGROUNDS_SPACING_X, BACKGROUNDS_SPACING_Y );
	for( ActorScroller *p: { &m_ScrollerBackgrounds, &m_ScrollerFrames } )
	{
		// Both have one name so the frames lie over the pictures.
		p->SetName( "Backgrounds" );
		p->Load( BACKGROUNDS_SCROLL_SECONDS_PER_ITEM, 4, false, sBackgroundsTransform, false );
		ActorUtil::SetXYFromMetrics( p, GetName() );
		AddChild( p );
	}

	// Both paths are the same for every item, so they are looked up once, outside the loop.
	const CStdString sFrame = THEME->GetPath( EC_GRAPHICS, "ScreenCredits", "background frame" );
	const CStdString sFallback = THEME->GetPath( EC_GRAPHICS, "Common", "fallback background" );
	for( int i = 0; i < NUM_BACKGROUNDS; ++i )
	{
		Song *pSong = nullptr;
		// Up to 50 random draws look for a song with a background; the same song may come up for
		// several items. With no songs at all pSong stays null.
		for( int j = 0; j < 50 && !vSongs.empty(); ++j )
		{
			pSong = vSongs[g_RandomNumberGenerator( (int) vSongs.size() )];
			if( pSong->HasBackground() )
				break;
		}
		auto pBackground = std::make_unique<Sprite>();
		// HasBackground is asked again because pSong may be the last of 50 failed draws. Such a
		// song, like a null one, gets the fallback picture.
		pBackground->LoadBackground( pSong && pSong->HasBackground() ? pSong->GetBackgroundPath() : sFallback );
		pBackground->ScaleToClipped( BACKGROUNDS_WIDTH, BACKGROUNDS_HEIGHT );
		// The scroller takes the raw pointer before the move empties pBackground. Each pass adds
		// one picture and one frame, so equal indexes in the two scrollers belong together.
		m_ScrollerBackgrounds.AddChild( pBackground.get() );
		m_Items.push_back( std::move( pBackground ) );

		auto pFrame = std::make_unique<Sprite>();
		pFrame->Load( sFrame );
		m_ScrollerFrames.AddChild( pFrame.get() );
		m_Items.push_back( std::move( pFrame ) );
	}
	for( ActorScroller *p: { &m_ScrollerBackgrounds, &m_ScrollerFrames } )
	{
		// Both start 2 items before the first and stop 2 past the end, from -2 to 22. That is 24
		// items of travel, the NUM_BACKGROUNDS + 4 used for the length below.
		p->SetCurrentItem( -2 );
		p->SetDestinationItem( NUM_BACKGROUNDS + 2 );
	}

	m_ScrollerTexts.SetName( "Texts" );
	m_ScrollerTexts.Load( TEXTS_SCROLL_SECONDS_PER_ITEM, 40, false, Transform( TEXTS_SPACING_X, TEXTS_SPACING_Y ), false );
	ActorUtil::SetXYFromMetrics( &m_ScrollerTexts, GetName() );
	AddChild( &m_ScrollerTexts );

	const CStdString sFont = THEME->GetPath( EC_FONTS, "ScreenCredits", "titles" );
	const std::vector<CreditLine> vLines = CreditLines();
	for( const CreditLine &line: vLines )
	{
		auto pText = std::make_unique<BitmapText>();
		pText->LoadFromFont( sFont );
		pText->SetText( line.sText );
		// The kind of a row decides nothing but its colour.
		switch( line.kind )
		{
		case NORMAL: pText->SetDiffuse( TEXTS_COLOR_NORMAL ); break;
		case INTRO: pText->SetDiffuse( TEXTS_COLOR_INTRO ); break;
		case HEADER: pText->SetDiffuse( TEXTS_COLOR_HEADER ); break;
		}
		pText->SetZoom( TEXTS_ZOOM );
		m_ScrollerTexts.AddChild( pText.get() );
		m_Items.push_back( std::move( pText ) );
	}
	// The text travels from 10 rows before the first to 10 past the end, hence the size + 20
	// below. Change these margins and the length together.
	m_ScrollerTexts.SetCurrentItem( -10 );
	m_ScrollerTexts.SetDestinationItem( (float) vLines.size() + 10 );

	// A negative scroll time counts as 0, which also keeps m_fLength from going below 0.
	const float fBackgrounds = std::max( 0.0f, BACKGROUNDS_SCROLL_SECONDS_PER_ITEM.GetValue() ) * ( NUM_BACKGROUNDS + 4 );
	// The longer scroll wins. At 2 seconds per picture and 0.5 per row, the pictures take 24 * 2 =
	// 48 seconds and the 111 rows 131 * 0.5 = 65.5, so the screen lasts 65.5.
	m_fLength = std::max( fBackgrounds, TEXTS_SCROLL_SECONDS_PER_ITEM * ( vLines.size() + 20 ) );

	SortByDrawOrder();
	// A fade queued earlier would cut the scroll short, so it is dropped before the timed one is
	// posted.
	ClearMessageQueue( SM_BeginFadingOut );
	PostScreenMessage( SM_BeginFadingOut, m_fLength );
	if( SOUND )
		SOUND->PlayOnceFromAnnouncer( "credits" );
}
