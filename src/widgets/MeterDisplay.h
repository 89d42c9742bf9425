#ifndef METER_DISPLAY_H
#define METER_DISPLAY_H

// A horizontal meter: a stream graphic cropped from the right to show a
// fill fraction, and an optional tip riding on the end of the fill. Built in
// code, or from actor files as "MeterDisplay".

#include "core/global.h"
#include "actors/ActorFrame.h"
#include <memory>

class MeterDisplay: public ActorFrame
{
public:
	MeterDisplay();
	~MeterDisplay() override;

	void Load( const CStdString &sStreamPath, float fStreamWidth, const CStdString &sTipPath );
	// Actor files come with songs: a node without "StreamWidth" or
	// "StreamPath" says so in a dialog and gives a meter without a stream.
	virtual void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;

	// Clamped to 0..1; NaN shows as 0.
	void SetFill( float fPercent );

	float GetStreamWidth() const { return m_fStreamWidth; }
	Actor *GetStream() const { return m_pStream.get(); }
	Actor *GetTip() const { return m_pTip.get(); }

private:
	void SetStream( Actor *pStream );

	float m_fStreamWidth = 0;
	std::unique_ptr<Actor> m_pStream;
	std::unique_ptr<Actor> m_pTip;
};

#endif
