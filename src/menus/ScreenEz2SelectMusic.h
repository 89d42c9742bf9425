#ifndef SCREEN_EZ2_SELECT_MUSIC_H
#define SCREEN_EZ2_SELECT_MUSIC_H

// The banner-list music choice: one horizontally scrolling list of banners
// for all players, difficulty changed by codes (or a mode switcher), option
// icons per player, and a preview mode in which the first Start plays the
// song and the second chooses it. Its metrics are always those of the group
// "ScreenEz2SelectMusic", whatever the screen is called.

#include "core/global.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "engine/ScreenWithMenuElements.h"
#include "sound/RageSound.h"
#include "widgets/DifficultyRating.h"
#include "widgets/ModeSwitcher.h"
#include "widgets/MusicBannerWheel.h"
#include "core/RageTimer.h"
#include <memory>
#include <vector>

class Steps;

class ScreenEz2SelectMusic: public ScreenWithMenuElements
{
public:
	explicit ScreenEz2SelectMusic( const CStdString &sName );
	~ScreenEz2SelectMusic() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	void MenuLeft( PlayerNumber pn, InputEventType type ) override;
	void MenuRight( PlayerNumber pn, InputEventType type ) override;
	void MenuLeft( PlayerNumber pn ) override;
	void MenuRight( PlayerNumber pn ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

	enum OptionIcon { ICON_SPEED, ICON_MIRROR, ICON_SHUFFLE, ICON_HIDDEN, ICON_VANISH, NUM_OPTION_ICONS };
	const Sprite &GetOptionIcon( PlayerNumber pn, OptionIcon i ) const { return m_sprOptionIcon[pn][i]; }
	const MusicBannerWheel &GetBannerWheel() const { return m_MusicBannerWheel; }
	const Sprite &GetOptionsMessage() const { return m_sprOptionsMessage; }
	bool IsChosen() const { return m_bMadeChoice; }
	bool IsPreviewing() const { return m_iSelectMode == 1; }
	bool GoesToOptions() const { return m_bGoToOptions; }
	// The screen's own sounds played so far, by name ("change", "options").
	const std::vector<CStdString> &GetSoundsPlayed() const { return m_asSoundsPlayed; }

private:
	void AddElement( Actor &a, const CStdString &sName );
	void PlayScreenSound( RageSound &snd, const char *szName );
	void MusicChanged();
	void StopPreview();
	void ApplySteps( PlayerNumber pn );
	void ChangeDifficulty( PlayerNumber pn, int iDir );
	void UpdateOptions( PlayerNumber pn, bool bPlaySound );
	void MoveList( bool bLeft );

	MusicBannerWheel m_MusicBannerWheel;
	Sprite m_sprListFrame, m_sprListHighlight, m_sprGuide, m_sprInfoFrame, m_sprDifficultyFrame, m_sprOptionsMessage, m_sprBalloon;
	Sprite m_sprOptionIcon[NUM_PLAYERS][NUM_OPTION_ICONS];
	BitmapText m_textDifficulty, m_textGroup, m_textTitle, m_textSubTitle, m_textArtist;
	DifficultyRating m_DifficultyRating;
	std::unique_ptr<ModeSwitcher> m_pModeSwitcher;
	RageSound m_soundButtonPress, m_soundChange, m_soundCycle, m_soundOptions, m_soundMusic;
	std::vector<CStdString> m_asSoundsPlayed;

	std::vector<Steps *> m_vpSteps[NUM_PLAYERS];
	int m_iSelection[NUM_PLAYERS] = { 0, 0 };

	bool m_bMadeChoice = false;
	bool m_bGoToOptions = false;
	bool m_bLeaving = false;
	bool m_bNoSongsPrompted = false;
	int m_iSelectMode = 0;
	bool m_bScrolling = false;
	int m_iScrollingLevel = 0;
	RageTimer m_tmHoldStart, m_tmLastPress, m_tmChosen;
	bool m_bHoldStarted = false;
};

#endif
