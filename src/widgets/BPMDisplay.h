#ifndef BPM_DISPLAY_H
#define BPM_DISPLAY_H

// The tempo of a song, a course or the music playing: a number and a label,
// tinted by what is shown. Without "Cycle" a fixed text (a value or a
// range); with it the number ramps through the list, holding each value for
// one step, and a hidden BPM flickers at random. The owner names the actor
// (its metrics group) before loading it.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "themes/ThemeMetric.h"
#include <memory>
#include <vector>

class Song;
class Course;
struct DisplayBpms;

class BPMDisplay: public ActorFrame
{
public:
	BPMDisplay();
	~BPMDisplay() override;
	void Load();
	void Update( float fDeltaTime ) override;

	void ShowBpmList( const DisplayBpms &bpms );
	void ShowSongBpms( const Song *pSong );
	void ShowCourseBpms( Course *pCourse );
	void ShowSingleBpm( float fBpm );
	void ShowRandomBpms();
	void ShowVariousText();
	void ShowNoBpm();
	float GetShownBpm() const;

	const BitmapText &GetText() const { return m_textBPM; }
	Actor *GetLabel() const { return m_pLabel.get(); }
	float GetPercentLeft() const { return m_fPercentInState; }
	float GetCycleSeconds() const { return m_fCycleTime; }

private:
	void SetTint( const RageColor &c, bool bTween );

	ThemeMetric<RageColor> NORMAL_COLOR, CHANGE_COLOR, EXTRA_COLOR;
	ThemeMetric<bool> CYCLE;
	ThemeMetric<CStdString> SEPARATOR, NO_BPM_TEXT;

	BitmapText m_textBPM;
	std::unique_ptr<Actor> m_pLabel;
	float m_fBPMFrom = 0, m_fBPMTo = 0;
	int m_iCurrentBPM = 0;
	std::vector<float> m_BPMS = { 0 };
	float m_fPercentInState = 0;
	float m_fCycleTime = 1.0f;
};

#endif
