/*
 * Shows two panes, the zips on disk and the links of the fetched page, and drives a single
 * download object from them. Menu buttons change the focus or the selection, and Start on the web
 * pane leads to Fetch. Update polls the download every frame and, once it ends, reads the folder
 * and the links again. While it runs, moves and Start are ignored and Back cancels it. The Show
 * methods clamp the selection and rewrite the texts, so callers may change an index freely before
 * calling them.
 */
#include "core/global.h"
#include "online/ScreenPackages.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenMessage.h"
#include "engine/ScreenTextEntry.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "menus/ThemeGraphic.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenPackages );

AutoScreenMessage( SM_BackFromURL );

ScreenPackages::ScreenPackages( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	if( LOG )
		LOG->Trace( "ScreenPackages::ScreenPackages()" );
}

ScreenPackages::~ScreenPackages()
{
	if( LOG )
		LOG->Trace( "ScreenPackages::~ScreenPackages()" );
	// These five actors are allocated by Init and owned here. Each is detached before deletion so
	// the base class keeps no dangling child; they are still null if Init never ran.
	for( Actor *p: { m_pPackagesBG, m_pWebBG, m_pWebSel, m_pDownloadBG, m_pProgress } )
	{
		if( p == nullptr )
			continue;
		RemoveChild( p );
		delete p;
	}
}

// "Download" begins "DownloadBG", and element names match files by their
// beginning: the bar's lookup would find both pictures and ask the player
// which to keep. A file named exactly after the bar is taken first.
static Actor *MakeProgressBar( const CStdString &sName )
{
	for( const char *szExt: { "png", "jpg", "gif", "bmp", "sprite", "xml", "actor" } )
	{
		const CStdString sPath = THEME->GetPath( EC_GRAPHICS, sName, CStdString( "Download." ) + szExt, true );
		if( sPath.empty() )
			continue;
		Actor *p = ActorUtil::MakeActor( RageTextureID( sPath ) );
		// A file was found but gave no actor: stop trying extensions and fall back to the ordinary
		// lookup below.
		if( p == nullptr )
			break;
		p->SetName( "Download" );
		return p;
	}
	return ThemeGraphic::Make( sName, "Download", "Download" );
}

void ScreenPackages::Init()
{
	ScreenWithMenuElements::Init();
	if( GAMESTATE )
		for( int p = 0; p < NUM_PLAYERS; ++p )
			GAMESTATE->JoinPlayer( (PlayerNumber) p );
	m_bCanDL = THEME->GetMetricB( GetName(), "CanDL" );
	m_Download.SetStatus( "" );

	const CStdString sName = GetName();
	m_pPackagesBG = ThemeGraphic::Make( sName, "PackagesBG", "PackagesBG" );
	m_pWebBG = ThemeGraphic::Make( sName, "WebBG", "WebBG" );
	for( Actor *p: { m_pPackagesBG, m_pWebBG } )
	{
		AddChild( p );
		ActorUtil::SetXYAndOnCommand( p, sName, this );
	}
	// The starting commands must agree with m_iFocus, which begins at 0, the packages pane.
	ActorUtil::LoadAndPlayCommand( *m_pPackagesBG, sName, "Back" );
	ActorUtil::LoadAndPlayCommand( *m_pWebBG, sName, "Away" );

	CStdString sFont = THEME->GetPath( EC_FONTS, sName, "default" );
	m_textPackages.LoadFromFont( sFont );
	m_textPackages.SetName( "Packages" );
	m_textPackages.SetMaxWidth( THEME->GetMetricF( sName, "PackagesBGWidth" ) );
	m_textWeb.LoadFromFont( sFont );
	m_textWeb.SetName( "Web" );
	m_textWeb.SetMaxWidth( THEME->GetMetricF( sName, "WebBGWidth" ) );
	m_textURL.LoadFromFont( sFont );
	m_textURL.SetName( "WebURL" );
	for( BitmapText *p: { &m_textPackages, &m_textWeb, &m_textURL } )
	{
		AddChild( p );
		ActorUtil::SetXYAndOnCommand( p, sName, this );
	}
	RefreshPackages();
	ShowLinks();

	m_pWebSel = ThemeGraphic::Make( sName, "WebSel", "WebSel" );
	m_pDownloadBG = ThemeGraphic::Make( sName, "DownloadBG", "Download" );
	m_pProgress = MakeProgressBar( sName );
	for( Actor *p: { m_pWebSel, m_pDownloadBG, m_pProgress } )
	{
		AddChild( p );
		ActorUtil::SetXYAndOnCommand( p, sName, this );
	}
	m_pProgress->SetDiffuse( THEME->GetMetricC( sName, "DownloadProgressColor" ) );
	m_textStatus.LoadFromFont( sFont );
	m_textStatus.SetName( "DownloadStatus" );
	AddChild( &m_textStatus );
	ActorUtil::SetXYAndOnCommand( &m_textStatus, sName, this );
	// Needs both the bar and its background, so it comes after they are created.
	ShowProgress();

	// Makes sure the folder exists.
	RageFile f;
	if( f.Open( "Packages/dummy.txt", RageFile::WRITE ) )
		f.Close();
}

// The selection always lands on line iN + 1 of 2 * iN, so the list scrolls past a fixed spot. With
// iN = 2, iSel = 0 and three entries, the result is two empty lines, then entries 0 and 1.
CStdString ScreenPackages::Window( const std::vector<CStdString> &as, int iSel, int iN )
{
	CStdString s;
	for( int i = iSel - iN; i < iSel + iN; ++i )
		s += (i >= 0 && i < (int) as.size() ? as[i] : CStdString()) + "\n";
	return s;
}

void ScreenPackages::RefreshPackages()
{
	m_asPackages.clear();
	// Without the flush, a zip that was just downloaded could be missing from a cached listing.
	FILEMAN->FlushDirCache( "Packages/" );
	FILEMAN->GetDirListing( "Packages/*.*zip", m_asPackages, false, false );
	ShowPackages();
}

void ScreenPackages::ShowPackages()
{
	// The inner max keeps the upper bound at 0 for an empty list; std::clamp is undefined when the
	// upper bound is below the lower. With three packages, index 3 becomes 2 and -1 becomes 0.
	m_iPackage = std::clamp( m_iPackage, 0, std::max( 0, (int) m_asPackages.size() - 1 ) );
	m_textPackages.SetText( Window( m_asPackages, m_iPackage, THEME->GetMetricI( GetName(), "NumPackagesShow" ) ) );
}

void ScreenPackages::ShowLinks()
{
	const std::vector<CStdString> &asTitles = m_Download.m_asLinkTitles;
	m_iLink = std::clamp( m_iLink, 0, std::max( 0, (int) asTitles.size() - 1 ) );
	m_textWeb.SetText( Window( asTitles, m_iLink, THEME->GetMetricI( GetName(), "NumLinksShow" ) ) );
	const std::vector<CStdString> &asAddresses = m_Download.m_asLinkAddresses;
	// The addresses are checked against their own size, since the index was clamped to the titles
	// only.
	m_textURL.SetText( m_iLink < (int) asAddresses.size() ? asAddresses[m_iLink] : CStdString( " " ) );
}

void ScreenPackages::ShowProgress()
{
	float fWidth = m_pDownloadBG->GetZoomedWidth() * m_Download.GetProgress();
	// Zooming to a width scales by the unzoomed width, so a bar without width is left alone.
	if( m_pProgress->GetUnzoomedWidth() > 0 )
	{
		// Example: a background 200 wide at x = 320 and progress 0.25 give a bar 50 wide at x =
		// 320 - 100 + 25 = 245, covering 220 to 270.
		m_pProgress->ZoomToWidth( fWidth );
		// The bar grows from the left edge of its background.
		m_pProgress->SetX( m_pDownloadBG->GetX() - m_pDownloadBG->GetZoomedWidth() / 2 + fWidth / 2 );
	}
	m_textStatus.SetText( m_Download.GetStatus() );
}

void ScreenPackages::Update( float fDeltaTime )
{
	// Sampled before the download's own Update, so that the frame in which it finishes is noticed
	// exactly once.
	bool bWasDownloading = m_Download.IsDownloading();
	m_Download.Update();
	if( bWasDownloading && !m_Download.IsDownloading() )
	{
		RefreshPackages();
		m_iLink = 0;
		ShowLinks();
		ShowProgress();
	}
	m_fRateTimer += fDeltaTime;
	if( m_fRateTimer >= 1 )
	{
		m_fRateTimer = 0;
		if( m_Download.IsDownloading() && m_Download.IsHeaderReceived() )
		{
			int64_t iBytes = m_Download.GetBytesReceived();
			// The bytes since the last tick count as one second's worth: going from 300000 to
			// 504800 bytes shows 200 KB/s.
			m_Download.SetStatus( ssprintf( "DL @ %d KB/s", int( (iBytes - m_iBytesAtLastRate) / 1024 ) ) );
			m_iBytesAtLastRate = iBytes;
		}
		ShowProgress();
	}
	ScreenWithMenuElements::Update( fDeltaTime );
}

void ScreenPackages::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( IsTransitioning() )
		return;
	ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenPackages::MenuLeft( PlayerNumber )
{
	if( m_Download.IsDownloading() || !m_bCanDL )
		return;
	// With two panes, left and right are the same toggle, which is why MenuRight calls this
	// method. When CanDL is off the focus stays 0, and MenuStart then does nothing either.
	m_iFocus = 1 - m_iFocus;
	ActorUtil::LoadAndPlayCommand( *m_pPackagesBG, GetName(), m_iFocus == 0 ? "Back" : "Away" );
	ActorUtil::LoadAndPlayCommand( *m_pWebBG, GetName(), m_iFocus == 1 ? "Back" : "Away" );
}

void ScreenPackages::Move( int iDir )
{
	if( m_Download.IsDownloading() )
		return;
	if( m_iFocus == 0 )
	{
		// May step one past either end; ShowPackages pulls it back, so the list stops there and
		// does not wrap.
		m_iPackage += iDir;
		ShowPackages();
	}
	else
	{
		m_iLink += iDir;
		ShowLinks();
	}
}

void ScreenPackages::MenuStart( PlayerNumber )
{
	if( m_Download.IsDownloading() || m_iFocus != 1 )
		return;
	// Entry 0 is the one for typing an address; stored link addresses are fetched from index 1 on.
	if( m_iLink == 0 )
		SCREENMAN->TextEntry( SM_BackFromURL, "Enter URL:", "http://", 255 );
	else if( m_iLink < (int) m_Download.m_asLinkAddresses.size() )
		Fetch( m_Download.m_asLinkAddresses[m_iLink] );
}

void ScreenPackages::MenuBack( PlayerNumber )
{
	if( m_Download.IsDownloading() )
	{
		SCREENMAN->SystemMessage( "Download Cancelled." );
		Cancel();
		return;
	}
	TweenOff();
	// Qualified because this class's own Cancel(), which stops a download, hides the base method
	// that leaves the screen.
	ScreenWithMenuElements::Cancel( SM_ToPrevScreen );
}

void ScreenPackages::Fetch( const CStdString &sURL )
{
	m_Download.Fetch( sURL );
	// Starts the rate from zero; a count left from an earlier, larger download would make the
	// first rate negative.
	m_iBytesAtLastRate = 0;
	m_fRateTimer = 0;
	ShowProgress();
}

void ScreenPackages::Cancel()
{
	m_Download.Cancel();
	ShowProgress();
}

void ScreenPackages::TweenOff()
{
	// The casts give the braced list one element type, which the loop needs to deduce it.
	for( Actor *p: { m_pPackagesBG, m_pWebBG, m_pWebSel, (Actor *) &m_textPackages, (Actor *) &m_textWeb,
		m_pDownloadBG, m_pProgress, (Actor *) &m_textStatus } )
		ActorUtil::OffCommand( *p, GetName() );
}

void ScreenPackages::HandleScreenMessage( ScreenMessage sm )
{
	// "PrevScreen" and "NextScreen" are the framework's.
	if( sm == SM_BackFromURL && !ScreenTextEntry::s_bCancelledLast )
		Fetch( ScreenTextEntry::s_sLastAnswer );
	ScreenWithMenuElements::HandleScreenMessage( sm );
}
