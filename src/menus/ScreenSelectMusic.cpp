/*
 * Builds the music selection screen, advances and draws it each frame, and routes its messages.
 * Init creates the elements and fills them once for the initial selection; after that
 * SM_SongChanged triggers the same refresh, and Update carries out the loads it put off. Leaving
 * runs in steps: SM_BeginFadingOut starts one of two transitions, the transition sends
 * SM_GoToNextScreen, and that message sets the new screen. m_bOptionsChosen decides both the
 * transition and the destination, so it has to stay unchanged between the two.
 */
#include "core/global.h"
#include "menus/ScreenSelectMusic.h"
#include "actors/ActorUtil.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RageException.h"
#include "core/RageTimer.h"
#include "display/RageDisplay.h"
#include "display/RageTextureManager.h"
#include "input/CodeDetector.h"
#include "menus/NoSongsText.h"
#include "engine/ScreenNoticePrompt.h"
#include "songs/SongManager.h"
#include "themes/ScreenDimensions.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "songs/BannerCache.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenSelectMusic );

AutoScreenMessage( SM_AllowOptionsMenuRepeat );
extern const ScreenMessage SM_SongChanged, SM_SortOrderChanging, SM_SortOrderChanged;
AutoScreenMessage( SM_TweenOffOptionsMessage );
AutoScreenMessage( SM_NoSongs );
// Aliases, not new messages: a comparison with these names also matches SM_ToNextScreen and
// SM_ToPrevScreen sent from elsewhere.
static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;
static const ScreenMessage SM_GoToPrevScreen = SM_ToPrevScreen;

static SelectMusicPending g_Pending;

SelectMusicPending &ScreenSelectMusic::Pending() { return g_Pending; }

ScreenSelectMusic::ScreenSelectMusic( const CStdString &sName ):
	ScreenWithMenuElements( sName ),
	FOV( sName, "FOV" ), FOV_CENTER_X( sName, "FOVCenterX" ), FOV_CENTER_Y( sName, "FOVCenterY" ),
	BANNER_WIDTH( sName, "BannerWidth" ), BANNER_HEIGHT( sName, "BannerHeight" ), SAMPLE_MUSIC_DELAY( sName, "SampleMusicDelay" ),
	SHOW_RADAR( sName, "ShowRadar" ), SHOW_GRAPH( sName, "ShowGraph" ), SHOW_PANES( sName, "ShowPanes" ),
	SHOW_COURSE_CONTENTS( sName, "ShowCourseContents" ),
	SHOW_DIFFICULTY_LIST( sName, "ShowDifficultyList" ), DO_ROULETTE_ON_MENU_TIMER( sName, "DoRouletteOnMenuTimer" ),
	ALIGN_MUSIC_BEAT( sName, "AlignMusicBeat" ), OPTIONS_MENU_AVAILABLE( sName, "OptionsMenuAvailable" ),
	CODES( sName, "Codes" ), MUSIC_WHEEL_TYPE( sName, "MusicWheelType" ),
	SELECT_MENU_AVAILABLE( sName, "SelectMenuAvailable" ), MODE_MENU_AVAILABLE( sName, "ModeMenuAvailable" )
{
	LOG->Trace( "ScreenSelectMusic::ScreenSelectMusic()" );
	// Init stops with a fatal error without a style and a play mode, so a screen opened directly
	// in test mode supplies both here, along with a joined master player.
	if( PREFSMAN->m_bScreenTestMode )
	{
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GameManager::GetDefaultGame(), "versus" ) );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	}
	GAMESTATE->FinishStage();
	// Read after FinishStage, so that the stored index includes any change that call makes.
	m_iStageIndexOnEntry = GAMESTATE->m_iCurrentStageIndex;
	// Banners cached for loading on demand are read while the wheel shows them.
	if( BANNERCACHE )
		BANNERCACHE->AcquireBanners();
}

ScreenSelectMusic::~ScreenSelectMusic()
{
	LOG->Trace( "ScreenSelectMusic::~ScreenSelectMusic()" );
	// Balances the AcquireBanners in the constructor.
	if( BANNERCACHE )
		BANNERCACHE->ReleaseBanners();
}

void ScreenSelectMusic::AddElement( Actor &a, const CStdString &sName )
{
	// The name comes first, because the position and command lookups that follow find their
	// metrics by it. The actor is not owned here: it is either a member or held in m_vOwned.
	a.SetName( sName );
	ActorUtil::SetXYFromMetrics( &a, m_sName );
	ActorUtil::LoadAllCommands( a, m_sName );
	AddChild( &a );
}

void ScreenSelectMusic::PlayScreenSound( RageSound &snd )
{
	// The sound is recognized by its address, not its contents. One missing from this table still
	// plays but leaves no entry in m_asSoundsPlayed.
	const std::pair<const RageSound *, const char *> names[] = { { &m_soundDifficultyEasier, "difficulty easier" },
		{ &m_soundDifficultyHarder, "difficulty harder" }, { &m_soundOptionChange, "options" }, { &m_soundLocked, "locked" },
		{ &m_soundSelectPressed, "select down" } };
	for( const auto &n: names )
		if( n.first == &snd )
			m_asSoundsPlayed.push_back( n.second );
	snd.Play();
}

Actor *ScreenSelectMusic::LoadActorFile( const CStdString &sGraphic, const CStdString &sName )
{
	Actor *p = ActorUtil::MakeActor( THEME->GetPathG( m_sName + " " + sGraphic, true ) );
	// m_vOwned takes ownership at once; the returned pointer is only for access and stays valid as
	// long as that entry does.
	m_vOwned.emplace_back( p );
	AddElement( *p, sName );
	return p;
}

void ScreenSelectMusic::MakePlayerElements( PlayerNumber p )
{
	// Init calls this for the human players and a late joiner needs it afterwards. The guard keeps
	// the same member actors from being added as children twice.
	if( m_bPlayerElements[p] )
		return;
	m_bPlayerElements[p] = true;
	// Theme names count players from 1, so index 0 reads "DifficultyFrameP1" and "ColorP1".
	const int n = p + 1;
	m_sprDifficultyFrame[p].Load( THEME->GetPathG( m_sName + ssprintf( " difficulty frame p%d", n ), true ) );
	m_sprDifficultyFrame[p].EnableAnimation( false );
	AddElement( m_sprDifficultyFrame[p], ssprintf( "DifficultyFrameP%d", n ) );
	m_DifficultyIcon[p].Load( THEME->GetPathG( m_sName + " difficulty icons 1x6", true ) );
	AddElement( m_DifficultyIcon[p], ssprintf( "DifficultyIconP%d", n ) );
	m_sprAutogenIcon[p].Load( THEME->GetPathG( m_sName + " autogen", true ) );
	m_sprAutogenIcon[p].EnableAnimation( false );
	AddElement( m_sprAutogenIcon[p], ssprintf( "AutogenIconP%d", n ) );
	m_OptionIconRow[p].Load( p );
	m_OptionIconRow[p].Refresh();
	AddElement( m_OptionIconRow[p], ssprintf( "OptionIconsP%d", n ) );
	m_sprMeterFrame[p].Load( THEME->GetPathG( m_sName + ssprintf( " meter frame p%d", n ), true ) );
	m_sprMeterFrame[p].EnableAnimation( false );
	AddElement( m_sprMeterFrame[p], ssprintf( "MeterFrameP%d", n ) );
	LoadPaneDisplay( p );
	m_DifficultyMeter[p].Load( THEME->GetMetric( m_sName, "MeterType" ) );
	AddElement( m_DifficultyMeter[p], ssprintf( "MeterP%d", n ) );
	m_sprHighScoreFrame[p].Load( THEME->GetPathG( m_sName + ssprintf( " score frame p%d", n ), true ) );
	AddElement( m_sprHighScoreFrame[p], ssprintf( "ScoreFrameP%d", n ) );
	m_textHighScore[p].LoadFromFont( THEME->GetPathF( m_sName + " score" ) );
	m_textHighScore[p].SetShadowLength( 0 );
	m_textHighScore[p].SetDiffuse( THEME->GetMetricC( "Common", ssprintf( "ColorP%d", n ) ) );
	AddElement( m_textHighScore[p], ssprintf( "ScoreP%d", n ) );
}

void ScreenSelectMusic::Init()
{
	m_bSelectHeld = false;
	ScreenWithMenuElements::Init();
	m_InfoMode = GAMESTATE->IsCourseMode() ? 1 : 0;

	if( THEME->GetMetricI( m_sName, "PreviewMusicMode" ) == 2 )
		SOUND->PlayMusic( THEME->GetPathS( m_sName + " music", true ), false, 0, -1, 0, true );

	m_sFallbackCDTitlePath = THEME->GetPathG( m_sName + " fallback cdtitle", true );
	// Caching the texture up front spares a load when a selected row falls back to this title.
	if( !m_sFallbackCDTitlePath.empty() )
		TEXTUREMAN->CacheTexture( m_sFallbackCDTitlePath );

	// Style and play mode are preconditions of everything built below, so their absence ends the
	// program here with a clear message.
	if( GAMESTATE->GetCurrentStyle() == nullptr )
		RageFatalError( "%s",  "The Style has not been set.  A theme must set the Style before loading ScreenSelectMusic." );
	if( GAMESTATE->m_PlayMode == PLAY_MODE_INVALID )
		RageFatalError( "%s",  "The PlayMode has not been set.  A theme must set the PlayMode before loading ScreenSelectMusic." );

	// A music rate left over from an earlier stage must not carry into this choice.
	GAMESTATE->m_SongOptions.m_fMusicRate = 1.0f;

	m_MusicWheel.Load( MUSIC_WHEEL_TYPE );
	// Added ahead of the wheel so that, with equal draw orders, it is drawn beneath it.
	m_pWheelUnder = LoadActorFile( "wheel under", "WheelUnder" );
	AddElement( m_MusicWheel, "MusicWheel" );

	// The mask writes depth but no colour, and the banner is then depth-tested against it, which
	// cuts the banner to the mask's shape. This works only if the mask is drawn first, so it is
	// added first. Both use the name "Banner" and so share one position.
	m_sprBannerMask.Load( THEME->GetPathG( m_sName + " banner mask", true ) );
	m_sprBannerMask.SetBlendMode( BLEND_NO_EFFECT );
	m_sprBannerMask.SetZWrite( true );
	AddElement( m_sprBannerMask, "Banner" );
	m_Banner.SetZTestMode( ZTEST_WRITE_ON_PASS );
	m_Banner.ScaleToClipped( BANNER_WIDTH, BANNER_HEIGHT );
	AddElement( m_Banner, "Banner" );
	m_pBannerFrame = LoadActorFile( "banner frame", "BannerFrame" );

	m_BPMDisplay.SetName( "BPMDisplay" );
	m_BPMDisplay.Load();
	AddElement( m_BPMDisplay, "BPMDisplay" );
	m_DifficultyDisplay.SetShadowLength( 0 );
	AddElement( m_DifficultyDisplay, "DifficultyDisplay" );
	for( Sprite *p: { &m_sprCDTitleFront, &m_sprCDTitleBack } )
	{
		p->Load( m_sFallbackCDTitlePath );
		AddElement( *p, "CDTitle" );
	}
	// Both sprites were set up under the name "CDTitle", with the same position and commands;
	// these two commands are what tells the sides apart.
	m_sprCDTitleFront.PlayCommand( "Front" );
	m_sprCDTitleBack.PlayCommand( "Back" );
	LoadGrooveWidgets();

	m_textSongOptions.LoadFromFont( THEME->GetPathF( "Common normal" ) );
	AddElement( m_textSongOptions, "SongOptions" );
	m_textNumSongs.LoadFromFont( THEME->GetPathF( m_sName + " num songs" ) );
	AddElement( m_textNumSongs, "NumSongs" );
	m_textTotalTime.LoadFromFont( THEME->GetPathF( m_sName + " total time" ) );
	AddElement( m_textTotalTime, "TotalTime" );
	m_ArtistDisplay.Load( "ArtistDisplay" );
	AddElement( m_ArtistDisplay, "ArtistDisplay" );
	m_MachineRank.LoadFromFont( THEME->GetPathF( m_sName + " rank" ) );
	AddElement( m_MachineRank, "MachineRank" );
	LoadListWidgets();

	for( PlayerNumber p: HumanPlayers() )
		MakePlayerElements( p );
	m_MusicSortDisplay.Set( GAMESTATE->m_SortOrder );
	AddElement( m_MusicSortDisplay, "SortIcon" );
	m_pBalloonLong = LoadActorFile( "balloon long", "Balloon" );
	m_pBalloonMarathon = LoadActorFile( "balloon marathon", "Balloon" );
	m_pCourseHasMods = LoadActorFile( "CourseHasMods", "CourseHasMods" );

	// Set up by hand instead of through AddElement, because it must not become a child:
	// DrawPrimitives shows it only once the choice is made.
	m_sprOptionsMessage.Load( THEME->GetPathG( m_sName + " options message", true ) );
	m_sprOptionsMessage.EnableAnimation( false );
	m_sprOptionsMessage.SetName( "OptionsMessage" );
	ActorUtil::SetXYFromMetrics( &m_sprOptionsMessage, m_sName );
	ActorUtil::LoadAllCommands( m_sprOptionsMessage, m_sName );
	m_bgOptionsOut.Load( THEME->GetPathB( m_sName + " options out", true ) );
	m_bgNoOptionsOut.Load( THEME->GetPathB( m_sName + " no options out", true ) );

	m_soundDifficultyEasier.Load( THEME->GetPathS( m_sName + " difficulty easier", true ) );
	m_soundDifficultyHarder.Load( THEME->GetPathS( m_sName + " difficulty harder", true ) );
	m_soundOptionChange.Load( THEME->GetPathS( m_sName + " options", true ) );
	m_soundLocked.Load( THEME->GetPathS( m_sName + " locked", true ) );
	m_soundSelectPressed.Load( THEME->GetPathS( m_sName + " select down", true ), true );
	SOUND->PlayOnceFromAnnouncer( "select music intro" );

	m_bChoiceMade = m_bOptionsChosen = m_bOptionsRepeatAllowed = m_bOptionsPromptOpen = false;

	if( THEME->GetMetricB( m_sName, "UseOptionsList" ) )
	{
		// Lists are made for both players, joined or not, so a late joiner finds one ready and the
		// linking below has two valid pointers.
		for( PlayerNumber pn: AllPlayers() )
		{
			OptionsList *pList = new OptionsList;
			m_pOptionsList[pn].reset( pList );
			const CStdString sName = ssprintf( "OptionsListP%d", pn + 1 );
			pList->SetName( sName );
			// Its commands first: loading plays its "On" and "TweenOff".
			ActorUtil::LoadAllCommands( *pList, m_sName );
			pList->Load( sName, pn );
			// Takes effect with the SortByDrawOrder at the end of Init, which puts the list above
			// elements of a lower order.
			pList->SetDrawOrder( 100 );
			AddChild( pList );
		}
		m_pOptionsList[PLAYER_1]->SetLinked( m_pOptionsList[PLAYER_2].get() );
		m_pOptionsList[PLAYER_2]->SetLinked( m_pOptionsList[PLAYER_1].get() );
	}

	RefreshModifierDisplays();
	// Called directly to fill the banner, texts and scores for the row the wheel starts on,
	// without waiting for SM_SongChanged. The elements are shown after that, and sorting comes
	// last so that it covers every child added above.
	OnWheelSelectionChanged();
	ShowAllElements();
	SortByDrawOrder();
}

void ScreenSelectMusic::Update( float fDeltaTime )
{
	Screen::Update( fDeltaTime );
	// These three are not children, so the base update does not reach them. Without these calls a
	// leaving transition would stand still and the screen would not change.
	m_bgOptionsOut.Update( fDeltaTime );
	m_bgNoOptionsOut.Update( fDeltaTime );
	m_sprOptionsMessage.Update( fDeltaTime );
	ServicePendingLoads();
	PromptIfNoSongs();
}

// A library without songs leaves nothing to choose (the wheel would spin a
// roulette into "- EMPTY -"): the player is told where songs go, and the
// answer leads back.
void ScreenSelectMusic::PromptIfNoSongs()
{
	// This runs every frame; the flag, set before the prompt opens, limits it to one prompt per
	// screen.
	if( m_bNoSongsPrompted || SONGMAN == nullptr || SONGMAN->GetNumSongs() != 0 )
		return;
	m_bNoSongsPrompted = true;
	// A timer running out behind the prompt would otherwise go to OnMenuTimer with no song to
	// pick.
	StopTimer();
	const CStdString sText = GetNoSongsText( m_sName, "There are no songs to play.::::Put song folders in a group folder, and that into::%s::then choose Reload Songs on the title menu." );
	LOG->Trace( "ScreenSelectMusic: no songs: \"%s\"", sText.c_str() );
	// The prompt's answer comes back as SM_NoSongs, which HandleScreenMessage turns into a cancel.
	ScreenNoticePrompt::Show( SM_NoSongs, sText );
}

void ScreenSelectMusic::DrawPrimitives()
{
	DISPLAY->CameraPushMatrix();
	// The perspective covers the children, the options message and the transitions alike; the push
	// and pop keep it from affecting whatever is drawn after this screen.
	DISPLAY->LoadMenuPerspective( FOV, ScreenDimensions::GetScreenWidth(), ScreenDimensions::GetScreenHeight(), FOV_CENTER_X, FOV_CENTER_Y );
	ScreenWithMenuElements::DrawPrimitives();
	// The options message belongs to the choice: none before Start.
	if( m_bChoiceMade )
		m_sprOptionsMessage.Draw();
	// Drawn last so that a transition covers everything else, the options message included.
	m_bgOptionsOut.Draw();
	m_bgNoOptionsOut.Draw();
	DISPLAY->CameraPopMatrix();
}

void ScreenSelectMusic::MenuBack( PlayerNumber pn )
{
	// Background loading is stopped before leaving, since its results are of no use once the
	// screen is cancelled.
	m_BackgroundLoader.Abort();
	Cancel( SM_GoToPrevScreen );
}

void ScreenSelectMusic::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_AllowOptionsMenuRepeat )
		m_bOptionsRepeatAllowed = true;
	else if( sm == SM_TweenOffOptionsMessage )
	{
		m_sprOptionsMessage.PlayCommand( "Off" );
		// Handled directly rather than posted, so the fade begins in the same call as the
		// message's "Off" command.
		HandleScreenMessage( SM_BeginFadingOut );
	}
	else if( sm == SM_MenuTimerExpired )
	{
		OnMenuTimer();
		// Returning here keeps the expired timer from the base class; OnMenuTimer alone decides
		// what happens. Branches without a return go on to the base handler at the end.
		return;
	}
	else if( sm == SM_NoSongs )
	{
		m_BackgroundLoader.Abort();
		Cancel( SM_GoToPrevScreen );
		return;
	}
	else if( sm == SM_GoToPrevScreen )
	{
		SCREENMAN->DeletePreparedScreens();
		SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "PrevScreen" ) );
		// Messages still queued for this screen are dropped, so that none acts after the change
		// has been requested.
		ClearMessageQueue();
		return;
	}
	else if( sm == SM_BeginFadingOut )
	{
		Transition &t = m_bOptionsChosen ? m_bgOptionsOut : m_bgNoOptionsOut;
		t.StartTransitioning( SM_GoToNextScreen );
	}
	else if( sm == SM_GoToNextScreen )
	{
		if( m_bOptionsChosen )
			SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "NextOptionsScreen" ) );
		else
		{
			// Music stops only on the direct way to the next screen; on the way to the options
			// screen it is left playing.
			SOUND->StopMusic();
			SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "NextScreen" ) );
		}
		return;
	}
	else if( sm == SM_SongChanged )
		OnWheelSelectionChanged();
	else if( sm == SM_SortOrderChanging )
		OnSortOrderChanging();
	else if( sm == SM_SortOrderChanged )
		OnSortOrderChanged();
	else if( sm == SM_FocusGained )
		CodeDetector::LoadFromMetrics( CODES );
	else if( sm == SM_FocusLost )
		CodeDetector::LoadFromMetrics( "" );
	ScreenWithMenuElements::HandleScreenMessage( sm );
}
