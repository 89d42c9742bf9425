// Actor files and the actor-class registry: classes by node name, Class and
// Type, files resolved without their extension, song banners, folders,
// placeholders for what cannot load, and commands from metrics.
#include "ActorFileTestSupport.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/FontManager.h"
#include "actors/Quad.h"
#include "charts/Steps.h"
#include "songs/Song.h"
#include "display/RageTexture.h"
#include "themes/ScreenDimensions.h"

#include "core/Sanitizers.h"
#include <functional>
#if defined( TREVALION_ASAN )
// The sanitizer runtime's own (GCC installs no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks( void (*)( const volatile void *, size_t ), void (*)( const volatile void * ) );
// The free hook is handed only a pointer, so the block's size has to be asked for here.
extern "C" size_t __sanitizer_get_allocated_size( const volatile void *p );
#endif

namespace
{
#if defined( TREVALION_ASAN )
// The heap's growth at its highest while fn runs, in bytes asked for.
bool g_bCounting = false;
// Net bytes taken since the last reset, and the highest that figure has been. The net can fall
// below 0 when blocks older than the reset are freed; the peak starts at 0 and only rises.
long long g_iHeld = 0, g_iPeak = 0;
// Runs inside the allocator for every allocation of the process once installed, so it must not
// allocate anything itself.
void CountMalloc( const volatile void *, size_t iBytes )
{
	if( !g_bCounting )
		return;
	g_iHeld += (long long) iBytes;
	g_iPeak = std::max( g_iPeak, g_iHeld );
}
void CountFree( const volatile void *p )
{
	if( g_bCounting )
		g_iHeld -= (long long) __sanitizer_get_allocated_size( p );
}
// Measures by resetting the counters, opening the gate for the hooks and running fn. If fn takes
// 100 bytes, then 50, frees the 100 and takes 20, the net goes 100, 150, 50, 70 and the result is
// 150. Returns -1 when the hooks could not be installed, which no real peak can equal.
long long PeakHeapGrowth( const std::function<void()> &fn )
{
	// Static, so that further calls reuse the one installed pair: the runtime has few places for
	// hooks and they are not taken out again. Outside a measurement g_bCounting keeps them idle.
	static const bool bInstalled = __sanitizer_install_malloc_and_free_hooks( CountMalloc, CountFree ) != 0;
	if( !bInstalled )
		return -1;
	g_iHeld = g_iPeak = 0;
	g_bCounting = true;
	fn();
	g_bCounting = false;
	return g_iPeak;
}
#endif

int g_iFolderCreations = 0;
// Stands in for the folder creator. It puts the path it was given into the actor's name, so a test
// can check both that it was called and with what; the caller owns the actor.
Actor *MakeFolderStandIn( const CStdString &sPath )
{
	++g_iFolderCreations;
	Actor *p = new Actor;
	p->SetName( "folder " + sPath );
	return p;
}

// Gives each test an image at /t/foo.png, a default font and a font manager. The base fixture is
// built first, so its file helpers already work in this constructor.
struct ActorUtilTest: ActorFileFixture
{
	ActorUtilTest()
	{
		WriteImage( "t/foo.png", 8, 8 );
		// Text nodes load the theme's default font.
		FONT = new FontManager;
		WriteImage( "Themes/default/Fonts/Common default 16x16.png", 256, 256 );
		Write( "Themes/default/Fonts/Common default.ini", "[main]\nMAP U+F8FF=0\n" );
	}
	// Runs before the base fixture is taken down, so the fonts go while the display they were
	// loaded under still exists.
	~ActorUtilTest() override { SAFE_DELETE( FONT ); }
	// The text must be the beginning of a dialog's message, as it is matched right after the
	// opening quote; the rest of the message may be left out.
	bool DialogShown( const std::string &sText ) const { return m_Log.Has( "Dialog: \"" + sText ); }
};

TEST_F( ActorUtilTest, NodeNameClassAndTypeChooseTheClass )
{
	THEME->SwitchThemeAndLanguage( "default", "english" );
	struct Case { const char *szXml; const char *szType; };
	// Class and Type override the node's name, and a Text attribute makes a BitmapText of a node
	// whose name is no class, unless Class says otherwise.
	const Case cases[] = {
		{ "<Sprite Texture='foo'/>", "Sprite" },
		{ "<Sprite Class='ActorFrame'/>", "ActorFrame" },
		{ "<Sprite Type='Quad'/>", "Quad" },
		{ "<Layer Text='hi'/>", "BitmapText" },
		{ "<Layer Class='Actor' Text='hi'/>", "Actor" },
		{ "<Actor OnCommand='x,5'/>", "Actor" },
	};
	for( const Case &c: cases )
	{
		std::unique_ptr<Actor> p = MakeXml( "t/a.xml", c.szXml );
		// The order matters for an actor that passes more than one cast: the first match names it,
		// so Quad is asked before Sprite. What passes none of them counts as a plain Actor.
		const char *szGot = dynamic_cast<Quad *>( p.get() ) ? "Quad" :
			dynamic_cast<Sprite *>( p.get() ) ? "Sprite" :
			dynamic_cast<ActorFrame *>( p.get() ) ? "ActorFrame" :
			dynamic_cast<BitmapText *>( p.get() ) ? "BitmapText" : "Actor";
		EXPECT_STREQ( szGot, c.szType ) << c.szXml;
	}
	std::unique_ptr<Actor> p = MakeXml( "t/a.xml", "<Actor OnCommand='x,5'/>" );
	p->PlayCommand( "On" );
	EXPECT_EQ( p->GetX(), 5 );
}

TEST_F( ActorUtilTest, FalseConditionAndMissingFileGiveHiddenQuads )
{
	// The node's own class and commands are dropped: x stays 0 instead of 7. The caller still gets
	// an actor, so it needs no null check.
	std::unique_ptr<Actor> p = MakeXml( "t/a.xml", "<Actor Condition='false' InitCommand='x,7'/>" );
	EXPECT_TRUE( dynamic_cast<Quad *>( p.get() ) );
	EXPECT_FALSE( p->GetVisible() );
	EXPECT_EQ( p->GetX(), 0 ); // no command ran

	p = MakeXml( "t/a.xml", "<Layer/>" );
	EXPECT_TRUE( dynamic_cast<Quad *>( p.get() ) );
	EXPECT_FALSE( p->GetVisible() );
	EXPECT_TRUE( DialogShown( "The actor file in '/t/' is missing the File attribute or has an invalid Class \"Layer\"" ) ) << m_Log.Text();
}

TEST_F( ActorUtilTest, FilesResolveWithoutTheirExtension )
{
	WriteImage( "t/foobar.png", 4, 4 );
	std::unique_ptr<Actor> p = MakeXml( "t/a.xml", "<Layer File='foo'/>" );
	ASSERT_TRUE( dynamic_cast<Sprite *>( p.get() ) );
	EXPECT_EQ( static_cast<Sprite *>( p.get() )->GetTexturePath(), "/t/foo.png" );
	EXPECT_FALSE( DialogShown( "A file in" ) ); // foobar.png is no second match

	// A value that starts with @ is evaluated as Lua, here to foo.
	p = MakeXml( "t/a.xml", "<Layer File=\"@'fo'..'o'\"/>" );
	EXPECT_EQ( static_cast<Sprite *>( p.get() )->GetTexturePath(), "/t/foo.png" );

	// With no match the load still goes on, after the dialog, with .png added to the name.
	p = MakeXml( "t/a.xml", "<Layer File='bar'/>" );
	ASSERT_TRUE( dynamic_cast<Sprite *>( p.get() ) );
	EXPECT_EQ( static_cast<Sprite *>( p.get() )->GetTexturePath(), "/t/bar.png" );
	EXPECT_TRUE( DialogShown( "A file in '/t/' references a file '/t/bar' which doesn't exist." ) );

	WriteImage( "t/foo.jpg", 4, 4 ); // a PNG under another name is still an image
	CStdString sPath = "/t/foo";
	ActorUtil::ResolvePath( sPath, "/t/" );
	EXPECT_TRUE( DialogShown( "A file in '/t/' references a file '/t/foo' which has multiple matches." ) );
	// The pattern also fits foobar.png, so the list is narrowed to the exact name first. Comparing
	// with its first entry keeps the test independent of the order in which the folder lists
	// foo.jpg and foo.png.
	std::vector<CStdString> asListed;
	GetDirListing( "/t/foo*", asListed, false, true );
	ActorUtil::NarrowToExactName( "/t/foo", asListed );
	EXPECT_EQ( sPath, asListed[0] );
}

Song *NoSong() { return nullptr; }

TEST_F( ActorUtilTest, SongBannerFallsBackWithoutASong )
{
	WriteImage( "Themes/default/Graphics/Common fallback banner.png", 16, 8 );
	Write( "Themes/default/metrics.ini", "[Global]\n" );
	THEME->SwitchThemeAndLanguage( "default", "english" );
	// No current song is provided here, and the random pick yields none either, which leaves only
	// the theme's fallback banner.
	ActorUtil::SetRandomSongFn( &NoSong );
	std::unique_ptr<Actor> p = MakeXml( "t/a.xml", "<Layer File='SongBanner'/>" );
	// The hook outlives the fixture, so it is cleared for the tests that follow.
	ActorUtil::SetRandomSongFn( nullptr );
	ASSERT_TRUE( dynamic_cast<Sprite *>( p.get() ) );
	EXPECT_EQ( static_cast<Sprite *>( p.get() )->GetTexturePath(), "Themes/default/Graphics/Common fallback banner.png" );
	EXPECT_TRUE( static_cast<Sprite *>( p.get() )->GetTexture()->GetID().bColorKey );
}

// Songs for the banner path: a listed one (a hard chart) and a hidden one
// (no chart but beginner), each with its banner.
struct BannerSongs
{
	// Both songs use the same banner file name, so only the folder in the sprite's path tells
	// which one was picked.
	Song listed, hidden;
	int iRandomCalls = 0, iListedAt = 0;
	BannerSongs()
	{
		listed.m_sSongDir = "/s/listed/";
		listed.m_sBannerFile = "bn.png";
		Steps *pSteps = new Steps;
		pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		pSteps->SetDifficulty( DIFFICULTY_HARD );
		// The song takes the chart over; nothing here deletes it.
		listed.AddSteps( pSteps );
		hidden.m_sSongDir = "/s/hidden/";
		hidden.m_sBannerFile = "bn.png";
	}
};
// The song hooks are plain functions without a context argument, so they reach the running test's
// songs through this pointer. It must be set before a banner is loaded.
BannerSongs *g_pBannerSongs = nullptr;
Song *ListedSong() { return &g_pBannerSongs->listed; }
Song *NoCurrentSong() { return nullptr; }
// The listed song on call iListedAt (never when 0), else the hidden one.
Song *RandomBannerSong()
{
	// Counted before the comparison, so the first call is number 1 and an iListedAt of 0 never
	// matches.
	++g_pBannerSongs->iRandomCalls;
	return g_pBannerSongs->iRandomCalls == g_pBannerSongs->iListedAt ? &g_pBannerSongs->listed : &g_pBannerSongs->hidden;
}

TEST_F( ActorUtilTest, SongBannerShowsTheCurrentSongElseUpTo300RandomTries )
{
	WriteImage( "s/listed/bn.png", 32, 8 );
	WriteImage( "s/hidden/bn.png", 32, 8 );
	BannerSongs songs;
	g_pBannerSongs = &songs;
	// The cases below mean something only if the list filter really tells the two songs apart.
	ASSERT_TRUE( songs.listed.IsShownInList() );
	ASSERT_FALSE( songs.hidden.IsShownInList() );

	ActorUtil::SetCurrentSongFn( &ListedSong );
	ActorUtil::SetRandomSongFn( &RandomBannerSong );
	auto Banner = [this]() {
		std::unique_ptr<Actor> p = MakeXml( "t/b.xml", "<Layer File='SongBanner'/>" );
		Sprite *pSprite = dynamic_cast<Sprite *>( p.get() );
		return pSprite ? std::string( pSprite->GetTexturePath() ) : std::string( "not a sprite" );
	};
	EXPECT_EQ( Banner(), "/s/listed/bn.png" );
	EXPECT_EQ( songs.iRandomCalls, 0 ) << "the current song needs no draw";

	// No current song: draws stop at the first listed song, at most 300;
	// when none is listed the last drawn is used.
	ActorUtil::SetCurrentSongFn( &NoCurrentSong );
	// The limit from both sides: a listed song on draw 300 is still found, one that would come on
	// draw 301 is not, and the hidden song of draw 300 is used.
	struct { int iListedAt, iCalls; const char *szBanner; } aCases[] = {
		{ 1, 1, "/s/listed/bn.png" },
		{ 300, 300, "/s/listed/bn.png" },
		{ 301, 300, "/s/hidden/bn.png" },
		{ 0, 300, "/s/hidden/bn.png" },
	};
	for( const auto &c: aCases )
	{
		// Both the count and the target belong to one case; a count carried over would shift the
		// draw on which the listed song turns up.
		songs.iRandomCalls = 0;
		songs.iListedAt = c.iListedAt;
		EXPECT_EQ( Banner(), c.szBanner ) << c.iListedAt;
		EXPECT_EQ( songs.iRandomCalls, c.iCalls ) << c.iListedAt;
	}
	// The hooks go before songs leaves scope, since they would otherwise follow a pointer to a
	// destroyed object.
	ActorUtil::SetCurrentSongFn( nullptr );
	ActorUtil::SetRandomSongFn( nullptr );
	g_pBannerSongs = nullptr;
}

TEST_F( ActorUtilTest, FoldersLoadDefaultXmlOrTheFolderCreator )
{
	// File is relative to the folder of default.xml, so it leads from /f/with up to the root and
	// on to /t/foo.png.
	Write( "f/with/default.xml", "<Layer File='../../t/foo.png' InitCommand='x,3'/>" );
	std::unique_ptr<Actor> p = Make( "/f/with" );
	ASSERT_TRUE( dynamic_cast<Sprite *>( p.get() ) );
	EXPECT_EQ( p->GetX(), 3 );

	// Any file will do to make the folder exist without a default.xml.
	Write( "f/without/x.txt", "" );
	ActorUtil::SetMakeFromPathFn( ActorUtil::FT_Directory, &MakeFolderStandIn );
	g_iFolderCreations = 0;
	p = Make( "/f/without" );
	// Cleared at once, as the last check needs the same folder without a creator.
	ActorUtil::SetMakeFromPathFn( ActorUtil::FT_Directory, nullptr );
	EXPECT_EQ( g_iFolderCreations, 1 );
	// The creator gets the path with a slash at its end, though it was asked for without one.
	EXPECT_EQ( p->GetName(), "folder /f/without/" );
	// Without a creator the folder is a placeholder.
	EXPECT_TRUE( IsVisiblePlaceholder( Make( "/f/without" ).get() ) );
}

TEST_F( ActorUtilTest, BrokenFilesGiveTheVisiblePlaceholder )
{
	Write( "t/broken.xml", "<Layer File='foo" );
	Write( "t/noactor.actor", "[Other]\nFile=foo\n" );
	Write( "t/unknown.xyz", "" );
	Write( "t/self.xml", "<Layer File='self.xml'/>" );
	// A cycle over two files: ring1 holds ring2, which names ring1 again. It is loaded only at the
	// end, after the message of self.xml has been counted.
	Write( "t/ring1.xml", "<ActorFrame><children><Layer File='ring2.xml'/></children></ActorFrame>" );
	Write( "t/ring2.xml", "<Layer File='ring1.xml'/>" );
	const char *const aszFiles[] = { "/t/broken.xml", "/t/noactor.actor", "/t/unknown.xyz", "/t/missing.actor", "/t/self.xml" };
	for( const char *sz: aszFiles )
	{
		std::unique_ptr<Actor> p = Make( sz );
		ASSERT_TRUE( IsVisiblePlaceholder( p.get() ) ) << sz;
		// Unlike the hidden quads for a false condition, this placeholder is meant to be seen:
		// magenta, in the middle of the screen, and drawn.
		EXPECT_EQ( p->GetX(), ScreenDimensions::GetScreenWidth() / 2 );
		EXPECT_EQ( p->GetY(), ScreenDimensions::GetScreenHeight() / 2 );
		EXPECT_EQ( p->GetDiffuse(), RageColor( 1, 0, 1, 1 ) );
		m_Display->Clear();
		p->Draw();
		ASSERT_EQ( m_Display->Draws().size(), 1u ) << sz;
	}
	EXPECT_TRUE( DialogShown( "Error loading /t/broken.xml" ) );
	EXPECT_TRUE( DialogShown( "The file '/t/noactor.actor' doesn't have layer 'Actor'." ) );
	EXPECT_TRUE( DialogShown( "File \"/t/unknown.xyz\" has unknown type, \"\"" ) ) << m_Log.Text();
	EXPECT_TRUE( DialogShown( "Error loading /t/missing.actor" ) );
	EXPECT_EQ( m_Log.Count( "is already being loaded" ), 1 );

	// The cycle is cut where it closes, so the outer frame loads as usual and only its child
	// becomes a placeholder.
	std::unique_ptr<Actor> pRing = Make( "/t/ring1.xml" );
	ActorFrame *pFrame = dynamic_cast<ActorFrame *>( pRing.get() );
	ASSERT_TRUE( pFrame && pFrame->GetNumChildren() == 1 );
	EXPECT_TRUE( IsVisiblePlaceholder( pFrame->GetChildAt( 0 ) ) );
}

TEST_F( ActorUtilTest, OversizedActorFilesAreRefusedUnread )
{
	// The filler alone is as long as the cap of 1048576 bytes, so the text around it puts both
	// files over.
	const std::string sBig( 1 << 20, 'x' );
	Write( "t/big.xml", "<Layer File='foo' Junk='" + sBig + "'/>" );
	Write( "t/big.actor", "[Actor]\nFile=foo\nJunk=" + sBig + "\n" );
	// 23 bytes of other text and 1048536 of filler make 1048559, which is 17 under the cap.
	Write( "t/fits.actor", "[Actor]\nFile=foo\nJunk=" + std::string( ( 1 << 20 ) - 40, 'x' ) + "\n" );
	for( const char *sz: { "/t/big.xml", "/t/big.actor" } )
	{
		std::unique_ptr<Actor> p = Make( sz );
		EXPECT_TRUE( IsVisiblePlaceholder( p.get() ) ) << sz;
		EXPECT_TRUE( DialogShown( std::string( "Error loading " ) + sz + ": it is " ) ) << sz;
	}
	EXPECT_TRUE( dynamic_cast<Sprite *>( Make( "/t/fits.actor" ).get() ) );
}

// A file near the size cap costs a few times its size, where each of its
// elements would become a node and an actor of a kilobyte and more: one
// of the smallest elements is refused once past an element per 256 bytes,
// one with that many loads whole.
TEST_F( ActorUtilTest, AnActorFileCostsAFewTimesItsSize )
{
#if defined( TREVALION_ASAN )
	const std::string sHead = "<ActorFrame><children>", sTail = "</children></ActorFrame>";
	std::string sDense = sHead;
	// 7 is the length of one <Quad/>. Head and tail take 46 bytes, so 149790 quads fill the file
	// to exactly 1 << 20 bytes: within the size cap, but far beyond 4096 elements.
	while( sDense.size() + 7 + sTail.size() <= ( 1 << 20 ) )
		sDense += "<Quad/>";
	sDense += sTail;
	std::string sAtLimit = sHead;
	// Starts at 2 because ActorFrame and children count as elements too: 4094 quads and these two
	// make 4096, one per 256 bytes.
	for( int i = 2; i < ( 1 << 20 ) / 256; ++i )
		sAtLimit += "<Quad/>";
	sAtLimit += sTail;
	// Padded with spaces to exactly 1 << 20 bytes, so both files have the same size and differ
	// only in their number of elements. The tail must be in place first, or the padding would come
	// out too long.
	sAtLimit.insert( sHead.size(), ( 1 << 20 ) - sAtLimit.size(), ' ' );
	struct { const char *szPath; const std::string &sXml; bool bLoads; } aCases[] = {
		{ "t/dense.xml", sDense, false },
		{ "t/atlimit.xml", sAtLimit, true },
	};
	for( const auto &c: aCases )
	{
		Write( c.szPath, c.sXml );
		// Declared outside the measured function, so the actor outlives it and can be examined
		// afterwards.
		std::unique_ptr<Actor> p;
		// The file is written beforehand, so its text and the writing do not count towards the
		// peak.
		const long long iPeak = PeakHeapGrowth( [&] { p = Make( std::string( "/" ) + c.szPath ); } );
		ASSERT_GE( iPeak, 0 ) << "the heap's hooks are taken";
		// The bound is 8 MiB. At a kilobyte an actor the dense file would need about 150 MB, while
		// 4094 actors need about 4.
		EXPECT_LT( iPeak, 8LL * (long long) c.sXml.size() ) << c.szPath;
		const ActorFrame *pFrame = dynamic_cast<const ActorFrame *>( p.get() );
		EXPECT_EQ( c.bLoads, pFrame != nullptr && pFrame->GetNumChildren() == ( 1 << 20 ) / 256 - 2 ) << c.szPath;
		EXPECT_EQ( !c.bLoads, IsVisiblePlaceholder( p.get() ) ) << c.szPath;
	}
	EXPECT_TRUE( m_Log.Has( "more elements than the file may hold" ) );
#else
	GTEST_SKIP() << "the heap is measured through the address sanitizer's hooks";
#endif
}

TEST_F( ActorUtilTest, DeepNestingStopsAtTheLimit )
{
	std::string sXml;
	// Each level adds two elements, so the actors nest 200 deep and the XML 400. Loading has to
	// stop with a message and still return an actor instead of recursing to the bottom.
	for( int i = 0; i < 200; ++i )
		sXml += "<ActorFrame><children>";
	for( int i = 0; i < 200; ++i )
		sXml += "</children></ActorFrame>";
	std::unique_ptr<Actor> p = MakeXml( "t/deep.xml", sXml );
	EXPECT_TRUE( p != nullptr );
	EXPECT_TRUE( m_Log.Has( "nest more than" ) );
}

TEST_F( ActorUtilTest, ActorFilesReadTheirActorSection )
{
	// The keys of the Actor section act like the attributes of an XML node: File picks the image
	// and OnCommand becomes the command On.
	Write( "t/a.actor", "[Actor]\nFile=foo\nOnCommand=y,9\n" );
	std::unique_ptr<Actor> p = Make( "/t/a.actor" );
	ASSERT_TRUE( dynamic_cast<Sprite *>( p.get() ) );
	p->PlayCommand( "On" );
	EXPECT_EQ( p->GetY(), 9 );
}

TEST_F( ActorUtilTest, CommandsFromMetrics )
{
	// The keys are the actor's name followed by X, Y, OnCommand or OffCommand. The file is written
	// before the theme is switched to, so that the switch finds it.
	Write( "Themes/default/metrics.ini", "[Group]\nThingX=10\nThingY=20\nThingOnCommand=zoom,2\nThingOffCommand=zoom,3\n" );
	THEME->SwitchThemeAndLanguage( "default", "english" );
	Actor a;
	ActorUtil::OffCommand( a, "Group" ); // nameless: nothing
	a.SetName( "Thing" );
	// Places the actor, runs its On command and also gives it the Off command, which does not run
	// until OffCommand below: zoom is 2 here and 3 after it.
	ActorUtil::SetXYAndOnCommand( &a, "Group" );
	EXPECT_EQ( a.GetX(), 10 );
	EXPECT_EQ( a.GetY(), 20 );
	EXPECT_EQ( a.GetZoom(), 2 );
	EXPECT_TRUE( a.HasCommand( "Off" ) );
	ActorUtil::OffCommand( a, "Group" );
	EXPECT_EQ( a.GetZoom(), 3 );
}

TEST_F( ActorUtilTest, OnCommandOnANamelessActorIsAProgrammingError )
{
	Actor a;
	// The death test runs the call in a child process, so the failed assertion does not end the
	// test run. The message is matched as a regular expression, hence the escaped parentheses.
	EXPECT_DEATH( ActorUtil::RunOnCommand( a, "Group" ), "GetName\\(\\).empty\\(\\) \\('Group', 'On'\\)" );
}

// A suite with a name of its own, because googletest does not allow TEST and TEST_F in the same
// suite.
TEST( ActorUtil, SortByZPositionIsStable )
{
	Actor a, b, c, d;
	a.SetZ( 1 ); b.SetZ( 0 ); c.SetZ( 1 ); d.SetZ( 0 );
	// Equal z must keep the order given: b stays before d at 0 and a before c at 1. Actors at the
	// same depth would otherwise change places in the drawing order.
	std::vector<Actor *> v = { &a, &b, &c, &d };
	ActorUtil::SortByZPosition( v );
	EXPECT_EQ( v, ( std::vector<Actor *>{ &b, &d, &a, &c } ) );
}

TEST( ActorUtil, FileTypes )
{
	// The extension alone decides, in upper or lower case; a name without one has no type.
	EXPECT_EQ( ActorUtil::GetFileType( "a.XML" ), ActorUtil::FT_Xml );
	EXPECT_EQ( ActorUtil::GetFileType( "a.sprite" ), ActorUtil::FT_Sprite );
	EXPECT_EQ( ActorUtil::GetFileType( "a.Mpg" ), ActorUtil::FT_Movie );
	EXPECT_EQ( ActorUtil::GetFileType( "a.ogg" ), ActorUtil::FT_Sound );
	EXPECT_EQ( ActorUtil::GetFileType( "a.model" ), ActorUtil::FT_Model );
	EXPECT_EQ( ActorUtil::GetFileType( "a" ), ActorUtil::FT_Invalid );
	EXPECT_EQ( ActorUtil::FileTypeToString( ActorUtil::FT_Invalid ), "" );
	EXPECT_EQ( ActorUtil::FileTypeToString( ActorUtil::FT_Directory ), "Directory" );
}
}
