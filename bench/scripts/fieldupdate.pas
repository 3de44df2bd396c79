program fieldupdate;
{ Field updates of one record in a loop of 300,000 passes. }
type Counter = record count, sum, last: int; mean: real; end;
var
  c: Counter;
  i: int;
begin
  c.count := 0; c.sum := 0; c.last := 0; c.mean := 0.0;
  for i := 1 to 300000 do begin
    c.count := c.count + 1;
    c.sum := (c.sum + i mod 13) mod 100000;
    c.last := c.sum - c.count mod 17;
    c.mean := c.mean + (c.last - c.mean) / c.count
  end;
  writeln(c.mean + c.sum + c.last)
end.
