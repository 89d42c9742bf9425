#ifndef SCREEN_SELECT_MUSIC_H
#define SCREEN_SELECT_MUSIC_H

// The music selection screen: the music wheel with the banner, BPM, CD
// title, counts, scores and rank of the selected row, the preview music
// after a rest, each player's steps (or trail) and the choice of a song or
// course for the stage. Banner, CD-title and preview loads are deferred to
// the frame step so that a wheel in motion loads nothing.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "actors/Transition.h"
#include "core/RageUtil_BackgroundLoader.h"
#include "sound/RageSound.h"
#include "widgets/BPMDisplay.h"
#include "widgets/CourseContentsList.h"
#include "widgets/DifficultyDisplay.h"
#include "widgets/DifficultyIcon.h"
#include "widgets/DifficultyList.h"
#include "widgets/DifficultyMeter.h"
#include "widgets/FadingBanner.h"
#include "widgets/GrooveGraph.h"
#include "widgets/GrooveRadar.h"
#include "widgets/HelpDisplay.h"
#include "widgets/MusicSortDisplay.h"
#include "widgets/MusicWheel.h"
#include "widgets/OptionIconRow.h"
#include "widgets/OptionsList.h"
#include "widgets/PaneDisplay.h"
#include <memory>
#include <vector>

class Course;
class Song;
class Steps;
class Trail;
class TimingData;

// What a wheel change left for the frame step to do; kept at file level so
// that it outlives one screen instance, as the frame step reads it.
struct SelectMusicPending
{
	CStdString sCDTitlePath, sBannerPath;
	bool bFallbackCDTitle = false;
	bool bCDTitle = false, bBanner = false, bPreview = false;
	// The banner was not in memory while the wheel spun: it loads once the
	// wheel settles.
	bool bBannerAfterSpin = false;
	float fLastWheelChange = 0; // program clock
	int iLastSortOrder = 20;   // the invalid sort order
};

inline std::vector<PlayerNumber> AllPlayers() { return { PLAYER_1, PLAYER_2 }; }

class ScreenSelectMusic: public ScreenWithMenuElements
{
public:
	explicit ScreenSelectMusic( const CStdString &sName );
	~ScreenSelectMusic() override;
	void Init() override;
	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

	static SelectMusicPending &Pending();

	// Read-outs for tests and tools.
	MusicWheel &GetWheel() { return m_MusicWheel; }
	int GetSelectedIndex( PlayerNumber pn ) const { return m_iSelectedIndex[pn]; }
	const std::vector<Steps *> &GetStepsList() const { return m_vStepsList; }
	const std::vector<Trail *> &GetTrailList() const { return m_vTrailList; }
	const BitmapText &GetScoreText( PlayerNumber pn ) const { return m_textHighScore[pn]; }
	const DifficultyIcon &GetDifficultyIcon( PlayerNumber pn ) const { return m_DifficultyIcon[pn]; }
	const BitmapText &GetNumSongs() const { return m_textNumSongs; }
	const BitmapText &GetTotalTime() const { return m_textTotalTime; }
	const BitmapText &GetMachineRank() const { return m_MachineRank; }
	const BPMDisplay &GetBPMDisplay() const { return m_BPMDisplay; }
	const std::vector<CStdString> &GetArtists() const { return m_asArtists; }
	const CStdString &GetPreviewPath() const { return m_sPreviewMusicPath; }
	bool IsChoiceMade() const { return m_bChoiceMade; }
	bool IsOptionsChosen() const { return m_bOptionsChosen; }
	Actor &GetBalloonLong() { return *m_pBalloonLong; }
	Actor &GetBalloonMarathon() { return *m_pBalloonMarathon; }
	const CStdString &GetLastAnnouncerComment() const { return m_sLastComment; }
	// The screen's own sounds played so far, by element name ("locked", ...).
	const std::vector<CStdString> &GetSoundsPlayed() const { return m_asSoundsPlayed; }
	bool PickedExtraStageSong() const { return m_bPickedExtraStageSong; }
	const GrooveRadar &GetRadar() const { return m_GrooveRadar; }
	const GrooveGraph &GetGraph() const { return m_GrooveGraph; }
	const DifficultyList &GetDifficultyList() const { return m_DifficultyList; }
	const CourseContentsList &GetCourseContents() const { return m_CourseContentsList; }
	const PaneDisplay &GetPane( PlayerNumber pn ) const { return m_PaneDisplay[pn]; }
	const FadingBanner &GetBanner() const { return m_Banner; }

	void ChangeDifficulty( PlayerNumber pn, int dir );

	// With "UseOptionsList": a player's pop-up list opens with the code
	// "OptionsListOpen1" or "OptionsListOpen2" and takes that player's
	// input while open. Null without the metric.
	OptionsList *GetOptionsList( PlayerNumber pn ) { return m_pOptionsList[pn].get(); }
	void OpenPlayerOptionsList( PlayerNumber pn );
	void ClosePlayerOptionsList( PlayerNumber pn );
	const HelpDisplay &GetArtistDisplay() const { return m_ArtistDisplay; }

	// Refreshes the help text, then the Select-held state.
	void ResetHelpText() override { RefreshSelectHold(); }

	// A song from a player's card: its card mounted around the checks of
	// the card limits and the copy of its music into memory, with a progress
	// text; Select (or Left+Right) cancels. False, with the reason shown,
	// when it may not be played.
	bool ValidateCustomSong( Song &song );
	// The card songs of a course, each copied to "/@mem/crsmusicN.ext".
	bool PrepareCourseCustomSongs( Course &course );
	// The copy's progress callback.
	void ReportCustomCopyProgress( uint64_t iDone, uint64_t iTotal );
	// The input-type text of the arcade service ("ZYNIO" words the cancel
	// hint for its buttons); empty until set.
	typedef CStdString (*InputTypeFn)();
	static void SetInputTypeFn( InputTypeFn pfn );
	// How often the progress text was drawn so far.
	static int GetCustomProgressRedraws();

private:
	// Display (wheel changes, deferred loads, info modes, tweening).
	void OnWheelSelectionChanged();
	void ServicePendingLoads();
	void LoadPendingBanner();
	void SetInfoMode( int iMode );
	void ShowStepsInfo( bool bAnimate );
	void HideStepsInfo( bool bAnimate );
	void OnSortOrderChanging();
	void OnSortOrderChanged();
	void ShowAllElements();
	void HideAllElements();
	std::vector<Actor *> TweenedElements();
	void PlayOnElements( const std::vector<Actor *> &v, const CStdString &sCommand );

	// Card songs.
	void LoadCustomSongTexts();
	bool CheckAndCopyCustomSong( Song &song, const CStdString &sName, CStdString &sError );
	void BeginCustomCopy();
	void EndCustomCopy();
	CStdString m_sCustomSongWaitText, m_sCustomSongCancelText;

	// Input and choosing.
	void RefreshSelectHold();
	void RefreshModifierDisplays();
	bool LateJoin( PlayerNumber pn );
	void OnMenuTimer();
	void PromptIfNoSongs();
	CStdString ChoiceComment() const;

	// Steps and trails.
	void PreselectByPreferredDifficulty();
	void OnStepsSelectionChanged( const std::vector<PlayerNumber> &vpns );
	void OnTrailSelectionChanged( const std::vector<PlayerNumber> &vpns );
	std::vector<PlayerNumber> HumanPlayers() const;
	void ShowScore( PlayerNumber pn, int iScore );

	// The statistics widgets: radar, mountain graph, difficulty list, course
	// contents and panes, each shown as its "Show..." metric says.
	void LoadGrooveWidgets();
	void LoadListWidgets();
	void LoadPaneDisplay( PlayerNumber pn );
	void RefreshStatsForSteps( PlayerNumber pn );
	void RefreshStatsForTrail( PlayerNumber pn );
	void RefreshStatsForSelection();
	void RefreshStatsForSort();
	void ShowStatsStepsInfo( bool bAnimate );
	void HideStatsStepsInfo( bool bAnimate );
	void ShowStatsCourseContents( bool bShow );
	void AddStatsTweenedElements( std::vector<Actor *> &v );

	void AddElement( Actor &a, const CStdString &sName );
	void PlayScreenSound( RageSound &snd );
	// A player's frames, icons, meter and score; also for a late joiner.
	void MakePlayerElements( PlayerNumber pn );
	Actor *LoadActorFile( const CStdString &sGraphic, const CStdString &sName );

	int m_InfoMode = 0;
	std::vector<Steps *> m_vStepsList;
	std::vector<Trail *> m_vTrailList;
	int m_iSelectedIndex[NUM_PLAYERS] = { -1, -1 };
	CStdString m_sFallbackCDTitlePath;
	bool m_bChoiceMade = false, m_bOptionsChosen = false, m_bOptionsPromptOpen = false, m_bOptionsRepeatAllowed = false;
	bool m_bSelectHeld = false;
	bool m_bNoSongsPrompted = false;
	bool m_bPlayerElements[NUM_PLAYERS] = { false, false };
	CStdString m_sPreviewMusicPath;
	const TimingData *m_pPreviewTiming = nullptr;
	float m_fPreviewStart = 0, m_fPreviewLength = -1;
	int m_iStageIndexOnEntry = 0;
	std::vector<CStdString> m_asArtists, m_asTranslitArtists;
	CStdString m_sLastComment;
	std::vector<CStdString> m_asSoundsPlayed;
	bool m_bPickedExtraStageSong = false;

	MusicWheel m_MusicWheel;
	std::unique_ptr<OptionsList> m_pOptionsList[NUM_PLAYERS];
	HelpDisplay m_ArtistDisplay;
	Sprite m_sprBannerMask;
	FadingBanner m_Banner;
	BPMDisplay m_BPMDisplay;
	DifficultyDisplay m_DifficultyDisplay;
	Sprite m_sprCDTitleFront, m_sprCDTitleBack;
	BitmapText m_textSongOptions, m_textNumSongs, m_textTotalTime, m_MachineRank;
	Sprite m_sprDifficultyFrame[NUM_PLAYERS], m_sprAutogenIcon[NUM_PLAYERS], m_sprMeterFrame[NUM_PLAYERS], m_sprHighScoreFrame[NUM_PLAYERS];
	DifficultyIcon m_DifficultyIcon[NUM_PLAYERS];
	OptionIconRow m_OptionIconRow[NUM_PLAYERS];
	DifficultyMeter m_DifficultyMeter[NUM_PLAYERS];
	BitmapText m_textHighScore[NUM_PLAYERS];
	MusicSortDisplay m_MusicSortDisplay;
	GrooveRadar m_GrooveRadar;
	GrooveGraph m_GrooveGraph;
	DifficultyList m_DifficultyList;
	CourseContentsList m_CourseContentsList;
	PaneDisplay m_PaneDisplay[NUM_PLAYERS];
	Sprite m_sprOptionsMessage;
	Transition m_bgOptionsOut, m_bgNoOptionsOut;
	Actor *m_pWheelUnder = nullptr, *m_pBannerFrame = nullptr, *m_pBalloonLong = nullptr, *m_pBalloonMarathon = nullptr, *m_pCourseHasMods = nullptr;
	std::vector<std::unique_ptr<Actor>> m_vOwned;
	RageSound m_soundDifficultyEasier, m_soundDifficultyHarder, m_soundOptionChange, m_soundLocked, m_soundSelectPressed;
	BackgroundLoader m_BackgroundLoader;

	ThemeMetric<float> FOV, FOV_CENTER_X, FOV_CENTER_Y, BANNER_WIDTH, BANNER_HEIGHT, SAMPLE_MUSIC_DELAY;
	ThemeMetric<bool> SHOW_RADAR, SHOW_GRAPH, SHOW_PANES, SHOW_COURSE_CONTENTS;
	ThemeMetric<bool> SHOW_DIFFICULTY_LIST, DO_ROULETTE_ON_MENU_TIMER, ALIGN_MUSIC_BEAT, OPTIONS_MENU_AVAILABLE;
	ThemeMetric<CStdString> CODES, MUSIC_WHEEL_TYPE;
	ThemeMetric<bool> SELECT_MENU_AVAILABLE, MODE_MENU_AVAILABLE;
};

#endif
