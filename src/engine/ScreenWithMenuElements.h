#ifndef SCREEN_WITH_MENU_ELEMENTS_H
#define SCREEN_WITH_MENU_ELEMENTS_H

// The common frame of menu-like screens: the themed header, footer, underlay
// and overlay, the style icon and stage graphic, the "In", "Out" and
// "Cancel" transitions, the screen's music with the lights chart beside it,
// and its "FirstUpdateCommand". Every element comes from the theme's paths
// and every position and command from the screen's own metrics group.

#include "core/global.h"
#include "engine/Screen.h"
#include "actors/Sprite.h"
#include "actors/Transition.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/NoteData.h"
#include "engine/MenuElementSeams.h"
#include "themes/ElementCategory.h"
#include <memory>

class ScreenWithMenuElements: public Screen
{
public:
	explicit ScreenWithMenuElements( const CStdString &sName );
	~ScreenWithMenuElements() override;
	// Subclasses call it before adding children of their own.
	void Init() override;
	void Update( float fDeltaTime ) override;
	// "CurrentSongChanged" shows the stage graphic of the new stage.
	void HandleMessage( const CStdString &sMessage ) override;

	void StartTransitioning( ScreenMessage smSendWhenDone );
	void Cancel( ScreenMessage smSendWhenDone );
	bool IsTransitioning() const;
	void TweenOffScreen();

	virtual void StartPlayingMusic();
	// Gives the help text the metric "HelpText" ("::" between tips).
	virtual void ResetHelpText();
	// The lights chart beside the screen's music ("music.jx" beside
	// "music.ogg"), read on the first update; it blinks the cabinet lamps
	// as the lights beat passes its notes.
	virtual void LoadLights();
	virtual void UpdateLights();

	// Only the stage graphic of the game state's current stage is visible,
	// and none once hidden.
	void UpdateStage();
	void HideStageGraphics();
	// Null unless "StyleIcon" loaded it.
	const Sprite *GetStyleIcon() const { return m_bStyleIcon ? &m_StyleIcon : nullptr; }
	// Null unless "ShowStage" loaded them.
	Actor *GetStageGraphic( Stage s ) { return s >= 0 && s < NUM_STAGES ? m_pStage[s] : nullptr; }
	const NoteData &GetMenuLights() const { return m_MenuLights; }

	// Sets the timer from "TimerSeconds" and runs it, or disables it: no
	// time set, the menu-timer preference off (unless "ForceTimer"), or
	// an edit under way.
	void ResetTimer();
	void StopTimer();
	// Null when "TimerSeconds" is -1 or the widgets are not linked in.
	MenuElementSeams::Timer *GetMenuTimer() { return m_bTimerEnabled ? m_pTimer.get() : nullptr; }
	MenuElementSeams::Help *GetHelpDisplay() { return m_pHelp.get(); }
	Actor *GetMemoryCardDisplay( PlayerNumber pn ) { return m_pMemoryCardDisplay[pn].get(); }

protected:
	// The frame's update but for the lights chart, for screens that load
	// and play their own lights at moments of their own.
	void UpdateWithoutLights( float fDeltaTime );

	Transition m_In, m_Out, m_Cancel;

private:
	// False when the screen's group lacks the metric.
	bool GetMetricB( const CStdString &sName );
	Actor *LoadElement( ElementCategory ec, const CStdString &sElement, const CStdString &sName, int iDrawOrder );

	// Made in the constructor, loaded and added by Init.
	std::unique_ptr<MenuElementSeams::Timer> m_pTimer;
	std::unique_ptr<MenuElementSeams::Help> m_pHelp;
	std::unique_ptr<Actor> m_pMemoryCardDisplay[NUM_PLAYERS];
	bool m_bTimerEnabled = false;

	Actor *m_pHeader = nullptr, *m_pFooter = nullptr, *m_pUnderlay = nullptr, *m_pOverlay = nullptr;
	Sprite m_StyleIcon;
	bool m_bStyleIcon = false;
	Actor *m_pStage[NUM_STAGES] = {};
	bool m_bStageHidden = false;
	NoteData m_MenuLights;
	ThemeMetric<bool> PLAY_MUSIC;
	CStdString m_sFirstUpdateCommand;
};

#endif
